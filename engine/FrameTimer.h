#pragma once
// The frame rate on the performance counter and the frame factor: the number of 1/30-second frames the
// last frame lasted, which scales every per-frame motion.

// The performance counter as a number.
double readPerformanceCounter();

class CFrameTimer {
public:
    CFrameTimer();

    // The next Tick measures from now.
    void Start();
    // Once per frame.
    void Tick();
    // Seconds since the counter's origin.
    double GetSeconds() const;

    double GetFrameFactor() const { return m_dFrameFactor; }
    double GetFramesPerSecond() const { return m_dFramesPerSecond; }
    // The frame time the game logic uses: the frame factor in steps of 0.033 seconds.
    double GetFrameSeconds() const { return m_dFrameFactor * 0.033; }

private:
    double m_dFrequency;
    double m_dLastCounter = 0.0;
    double m_dFramesPerSecond = 30.0;
    double m_dFrameFactor = 1.0;
    int m_iTargetRate = 30;
};

extern CFrameTimer g_FrameTimer;
