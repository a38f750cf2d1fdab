#pragma once
// Scripted input for tests and benchmarks. When the environment variable VR_AUTOPILOT holds a script,
// the frame hook is wrapped: before each frame the script's next commands run, and a "frames N"
// command lets N frames pass. Commands, separated by ';':
//   frames N        let N frames run
//   wait MS         let frames run until MS milliseconds have passed (for example between two F4
//                   screenshots, whose file names count whole seconds); with a stepped clock no frame
//                   runs meanwhile, so the wait does not move what the pictures show
//   clock MS        from here on the process clock (timeGetTime, the performance counter) moves MS
//                   milliseconds before each frame and stands still between frames: after N frames the
//                   showcase's timed turns (creature steps, weather, effects) are where they are on a
//                   fast machine and on a slow one
//   key NAME        press the key (SDL's name, for example F4) before the next frame, release it after
//   hold NAME N     press the key, let N frames run with it held (for walking), release it after them
//   hold-ms NAME MS press the key, let frames run with it held until MS milliseconds of the process clock
//                   have passed, release it before the next frame: a walk or turn as long on a slow
//                   machine as on a fast one (on a stepped clock, the frames that make that time)
//   view X Z H      put the showcase's stand-in on the ground at (X, Z) facing the heading H (radians)
//                   and stream the map there with every texture loaded
//   time H M        set the game clock to H:M:00 (hour 0 to 23, minute 0 to 59)
//   weather S       set the weather state S (0 to 5) at once
//   lose-device     the Direct3D device reports itself lost (as on a lost focus in full screen)
//   regain-device   the device can be reset again
//   timings         print to standard output the time to the first presented frame and, at "close",
//                   the times of the later frames that presented (each is finished with a read-back
//                   before it is timed; frames of a lost device are not counted); from then on each
//                   click's time, and the time of the first frame after a click that draws the world,
//                   followed by the game data read since that click (client/AutopilotWorldTiming.h)
//   close           post WM_CLOSE to the main window: the normal shut-down runs
//   login NAME PASSWORD
//                   log in as the log-in window does (the password goes to the game client only and is
//                   wiped once handed on)
//   action STEP [P0 [P1 [P2]]]
//                   the step as the frame's pending action with its parameters (as a screen sets it)
//   chat LINE       the line, in capitals, to the chat system as the chat edit box hands it on (no ';')
//   stage S MS      let frames run until the start-up stage is S (0 in the world, 4 choosing a
//                   character), at most MS milliseconds of real time; a stepped clock moves with each frame
//   click NAME [N]  the N-th (default 1) shown window of that name (the UI manager's windows and their
//                   children, in order; a list view's icons on its page, "itemicon", after its children;
//                   a negative N counts from the last: -1 is the last) clicked at its centre with the
//                   left button; rclick the same with the right button;
//                   dblclick clicks twice at once (a double click); move only moves the mouse there
//   type "TEXT"     the text typed into the window that has the keyboard focus (no '"' or ';' in it; it is
//                   wiped once handed to the window); keys such as Tab and Return go with "key"
//   wait-state S MS let frames run until the UI's screen state is S (0 log-in, 1 connected menu, 2
//                   loading, 5 game), at most MS milliseconds of real time
//   wait-window NAME MS
//                   let frames run until a window of that name is shown, at most MS ms of real time
//   wait-text NAME "TEXT" MS
//                   let frames run until a shown window of that name holds the text (blanks allowed, no
//                   '"' or ';') in what it shows: a label's, an edit box's or a chat window's text, a
//                   button's caption or a frame's title, its own or a visible child's (ui/WindowText.h;
//                   a password box shows '*'s); at most MS ms of real time
//   unless-text NAME "TEXT"
//                   when a shown window of that name holds the text (as wait-text reads it), the script
//                   goes on after the matching "end-unless"; else the commands between them run (blocks
//                   may nest; an unless-text without its end-unless, or the reverse, makes the script
//                   unreadable). end-unless does nothing itself
//   wait-settled MS let frames run until the player logic has no request pending and no typed line
//                   held, and has sent the player's state after the wait began (so the server has what
//                   was typed and where the player is), at most MS ms of real time
//   wait-ready STEP MS
//                   let frames run until the own player stands (it does not fall) and can take the step:
//                   no step asked for by a click waits to run, no request waits for its answer (a step
//                   asked for meanwhile is dropped), the step it runs (a blow, the walk up to a target,
//                   the weapon being drawn) has run out, none waits after it, the step's cool-down
//                   has run out (its icon in the skills lists shows it ready) and its costs can be paid,
//                   so that the step asked for now is not refused; at most MS ms of real time
//   screenshot FILE the back buffer as the last frame left it, written to FILE (no blanks in it) as an
//                   uncompressed 24-bit TGA without loss
//   report          lines on standard output, each "autopilot: report ...": the UI's state and
//                   sub-state, the shown top-level windows by name, the sounds started since the last
//                   report and the music playing (client/AutopilotProbes.h gives their form)
//   click-creature ID, click-pile ID
//                   after the next frame, the mouse moved to where that frame shows the creature (or the
//                   pile) of that id, the centre of its picking box, and the left button pressed and
//                   released there (the window's messages are read between two frames); the script goes
//                   on after that frame
//   click-creature-until ID STEP MS
//                   click-creature ID again and again, whenever the own player is ready for STEP (as
//                   wait-ready) and the creature is on the screen with no window over it, at least 700 ms
//                   apart, until the creature is dead or gone, at most MS ms
//   wait-gone ID MS let frames run until the player logic holds no creature of that id (a killed one
//                   is removed once the server leaves it out), at most MS ms of real time
//   click-at X Y    the mouse moved to that point of the display (pixels) and the left button pressed
//                   and released there: where no window lies, a click in the world (an armed step fires
//                   at what lies there)
//   wait-creature ID MS, wait-pile ID MS
//                   let frames run until the camera shows the creature (or the pile) of that id on the
//                   screen where no window lies over it, so that click-creature (click-pile) clicks it
//                   in the world, at most MS ms of real time
//   exit STATUS     exit(STATUS) (0 to 255) inside the frame, as a library's fatal-error handler ends the
//                   process; exit-thread STATUS the same on a thread of its own while the frames go on
// A wait's MS is real time; on a stepped clock (clock) it runs out only once the stepped clock has
// moved MS ms as well, so that a loaded machine drawing slowly does not end a wait the game needed.
// A wait (wait-state, wait-window, wait-text, wait-settled, wait-ready, wait-creature, wait-pile,
// wait-gone, click-creature-until) that runs out, a click, rclick, dblclick or move whose window is not
// shown, a click-creature or click-pile whose creature or pile is not on the screen, or a screenshot that
// cannot be written, ends the script: "autopilot: FAILED <command>" on standard error, the window closed, and
// the program's exit status 3. With the environment variable VR_AUTOPILOT_ON_FAILURE=stay (the demo's tour)
// the window stays instead: a line says that the game stays with the player, the keys the script holds are
// released, nothing more of the script runs and the exit status is the player's (a stepped clock stays). Two
// clicks at one place within half a second of the clock are a double click: let frames pass between two
// clicks meant as single ones. A typed text and a log-in's password are kept only in their command, which
// keeps neither in the text it gives of itself, and wiped once handed on (or when the script ends before
// them); the environment's copy of the script is wiped as soon as it is read. Each command is noted in the
// debug output ("autopilot: lose-device"), so that what follows it there can be told apart from what came
// before. Every count (frames N, milliseconds MS, a window's place N) is a whole number of 1 to
// 1,000,000: a larger one is refused, never shortened. A script that cannot be read (a command of
// another form, a number beyond its bound) is reported on standard error, closes the window at once and
// ends the program with exit status 3, VR_AUTOPILOT_ON_FAILURE=stay or not.

#include "engine/MainWindow.h"

// The hooks with the frame wrapped when VR_AUTOPILOT is set; otherwise the hooks unchanged.
ShellHooks autopilotHooks(const ShellHooks& hooks);
// The program's exit status: 3 when the script could not be read or failed, else the status given.
int autopilotExitStatus(int status);
