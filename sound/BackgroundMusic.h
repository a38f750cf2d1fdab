#pragma once
// The background music: ambient tracks whenever nothing else is asked for, battle tracks while the
// game asks for them and the local player fights, cross-fades between them as volume ramps. Without
// the audio library (or with a refused one) there is no music object and the game runs silent.

#include "engine/ArchiveFile.h"
#include "sound/MusicTrackList.h"

#include <cstdint>
#include <string>

constexpr int32_t MUSIC_TYPE_BATTLE = 1;
constexpr int32_t MUSIC_TYPE_AMBIENT = 2;
constexpr int32_t kDefaultMusicFade = 4000;

class BackgroundMusic {
public:
    BackgroundMusic() = default;
    ~BackgroundMusic();
    BackgroundMusic(const BackgroundMusic&) = delete;
    BackgroundMusic& operator=(const BackgroundMusic&) = delete;

    void AddTrack(const char* name, int32_t type);
    // A negative fade means the stored fade time; the two last words are ignored.
    void Play(int32_t type, int32_t fade, int32_t = 0, int32_t = 0);
    void RequestPlay(int32_t type, int32_t fade);
    void Suppress() { m_bSuppress = TRUE; }
    // Once per frame, before everything else.
    void Update();
    void CloseAllTracks();

    int32_t m_iMusicType = 0;
    int32_t m_iRequestedType = 0;
    DWORD m_dwRequestTime = 0;
    MusicTrackList m_Ambient{1.0f};
    MusicTrackList m_Battle{0.5f};
    int32_t m_iFadeTime = kDefaultMusicFade;
    BOOL m_bSuppress = FALSE;
    DWORD m_hCurrentStream = 0;

private:
    void returnToAmbient(int32_t fade);
};

extern BackgroundMusic* g_pBgMusic;
extern CArchiveFile g_MusicArchive;
extern bool g_bMusicFromFiles;
// The game directory given to initAmbientMusic, ending in a separator (or empty: the current one).
extern std::string g_szMusicGameDirectory;

// Whether the local player is in combat mode; set by start-up once the game model exists. Without it
// the player counts as out of combat.
using LocalPlayerCombatQuery = bool (*)();
void setLocalPlayerCombatQuery(LocalPlayerCombatQuery query);

// Start-up: binds and starts the audio library, opens "music.dat" (else the loose "music//" files),
// registers the six tracks and starts the first ambient track at full level. 0, or -1 without music.
int initAmbientMusic(const char* gameDirectory, HWND window);
// Shut-down: the music object, the library's output (volume lowered in steps) and the library.
void closeAmbientMusic();
