#pragma once
// ChatSystem: the client's chat. It parses the lines the player types (target prefixes "#" and "##",
// backslash commands, text segments), echoes each segment and leaves it for the player logic to send
// on its channel, and shows the tells, party lines, shouts and says the server relays while their
// channel is shown.
//
// The codec: every chat line is coded before it goes to the server and expanded when it
// arrives. Printable characters become one-byte codes; runs of capital letters found in one of the
// three dictionaries become one-, two- or three-byte word codes. The player's typed words are counted
// for the chat edit box's word completion and written to the suggest file when the object goes.
//
// Code bytes: 0 to 62 the characters 32 to 94; 63 "|"; 64 to 191 a basic word; 192 to 254 and one
// more byte an extended word; 255 and two more bytes an extra word; 255, 255 the end mark.

#include "engine/SortedMap.h"
#include "net/ChatDictionary.h"
#include "net/WaitingChatLines.h"

#include <cstdint>
#include <string>

class CMemFile;
class Model;
class PlayerLogic;
class RecordReader;

// A word the player typed: the running number of its first insertion and how often it was typed.
struct ChatTypedWord {
    int32_t id;
    char szWord[ChatWordDictionary::kMaxLetters + 1];
    int32_t count;
};

// The typed words in byte order of their text (unsigned bytes).
using ChatTypedWords = SortedMap<ChatTypedWord, TextKey<ChatTypedWord, &ChatTypedWord::szWord>>;

class ChatSystem {
public:
    static constexpr int kPlainTextSize = 1024;
    static constexpr int kCodedSize = 2048;
    static constexpr int kDecodedSize = 1024;
    static constexpr int kMaxDecodedCharacters = 600;
    static constexpr int kCompletionSlots = 10;
    static constexpr int kCompletionSize = 20;
    static constexpr int kMaxCompletions = 4;
    static constexpr int kLineSize = 2048;
    static constexpr int kCommandWordSize = 512;

    // The channels: the step id a line is sent with; a received line's type is that plus 48.
    static constexpr int32_t kTellChannel = 512;
    static constexpr int32_t kShoutChannel = 528;
    static constexpr int32_t kSayChannel = 544;
    static constexpr int32_t kPartyChannel = 560;
    static constexpr int32_t kReceivedOffset = 48;
    // Display states of a channel.
    static constexpr int kHidden = 0;
    static constexpr int kShown = 1;
    static constexpr int kInputChannel = 2;

    using Completion = char[kCompletionSize];

    // Loads the dictionaries named by the data directory table's "ChatBDictionary",
    // "ChatEDictionary" and "ChatEEDictionary" from the game-logic archive, in that order; a missing
    // key or entry leaves that dictionary empty. The player logic is kept (null before it exists).
    explicit ChatSystem(PlayerLogic* logic);
    // The same with the three dictionary texts already open (null for a missing one).
    ChatSystem(PlayerLogic* logic, CMemFile* basic, CMemFile* extended, CMemFile* extra);
    // Writes the typed words to the suggest file, then frees them; empties the seen-tell set.
    ~ChatSystem();
    ChatSystem(const ChatSystem&) = delete;
    ChatSystem& operator=(const ChatSystem&) = delete;

    // Codes the plain text into the coded message and sets the coded length (end mark included);
    // counts every run of 3 to 16 capital letters. Returns 0.
    int Encode();
    // Expands the first codedLength bytes of the coded message into the decoded text. Decoding ends at
    // the end mark, after 600 characters, or at the end of those bytes; a code cut by that end adds
    // nothing.
    void Decode(int codedLength);
    // Counts the word in the word buffer (3 letters or more) in the typed words.
    void CountWord();
    // The counted words that begin with the prefix, most typed first (equal counts: the later word in
    // byte order first), at most four, into the completion slots; *results receives the slots and
    // *count their number.
    void Complete(const char* prefix, const Completion** results, int* count);

    // A typed line (capital letters; cut to 2047 characters), parsed at once.
    void ProcessLine(const char* line);
    // Parses the line buffer: prefixes, commands and text segments, in order. Every segment is echoed;
    // the last one is the line left for sending.
    void ParseLine();
    // Send the text segment at the position of the line buffer on that channel: coded, echoed with
    // what the receivers will see, and its step id left in g_iPendingAction. Each returns the position
    // after the segment.
    int Say(int position);
    int Shout(int position);
    int Tell(int position);
    int PartyTell(int position);
    // A backslash word that is no command: the player's usable step of that name (case-blind; the
    // last one found wins) becomes the pending action.
    void UseByName();
    // "\LIST" and a word at the position: the names of the steps of the player's sub-skills of that name.
    // Returns the position after the word.
    int List(int position);
    // The display state (0 hidden, 1 shown, 2 shown and the input channel) of channel 512, 528, 544 or
    // 560; any other step id is ignored.
    void SetChannelFilter(int32_t stepId, int state);
    int ChannelState(int32_t stepId) const;
    int32_t InputChannel() const { return m_iInputChannel; }
    // Shows one received line of type 560, 576, 592 or 608 while its channel is shown: the sender's
    // name with the type's wording, the decoded text and a new line. A sender of whom nothing is known
    // yet has the line wait for its name (WaitingChatLines); a line with a name first lets the waiting
    // lines whose names have come go before it. The coded message, its length and the decoded text of
    // a line waiting to be sent are kept.
    void ShowReceived(int32_t sender, const uint8_t* coded, int length, int type);
    // The waiting lines whose speakers now have a name are shown (those whose channel was hidden
    // meanwhile are dropped), those that waited too long are dropped; the player logic calls it every
    // frame.
    void ShowWaitingLines();
    // No line waits any more (the session or the world left).
    void DropWaitingLines() { m_WaitingLines.Clear(); }
    size_t WaitingLineCount() const { return m_WaitingLines.Count(); }
    // Record 119 (a tell) and record 117 (a party line): sender, message id, length and the coded
    // text. A tell is shown once per message id (remembered even while hidden); a party line unless
    // its id equals the previous one's. A length beyond 2048 bytes or beyond the record fails the
    // reader. 0.
    int onTellLine(RecordReader& reader);
    int onPartyLine(RecordReader& reader);
    // The data of a heard shout or say (handlers 36 and 37): sender, length and the coded text.
    int onHeardLine(RecordReader& reader, int type);
    // Whether a tell of that message id was shown or dropped already (process-wide, among the last
    // SeenTellWindow::kCapacity tells).
    static bool TellSeen(int32_t messageId);
    // Whether the character spoke one of the last kRecentLines lines shown (tells, party lines, shouts
    // and says): the known characters keep its name, so that the player can still answer it by name.
    static constexpr int kRecentLines = 64;
    bool SpokeRecently(int32_t id) const;

    char* PlainText() { return m_szPlainText; }
    uint8_t* CodedMessage() { return m_aCoded; }
    int CodedLength() const { return m_iCodedLength; }
    const char* DecodedText() const { return m_szDecodedText; }
    char* Word() { return m_szWord; }
    const char* CommandWord() const { return m_szCommandWord; }
    const ChatTypedWords& TypedWords() const { return m_TypedWords; }
    int TypedWordCount() const { return m_iTypedWordCount; }
    const ChatBasicDictionary& BasicDictionary() const { return m_BasicDictionary; }
    const ChatWordDictionary& ExtendedDictionary() const { return m_ExtendedDictionary; }
    const ChatWordDictionary& ExtraDictionary() const { return m_ExtraDictionary; }
    PlayerLogic* Logic() const { return m_pLogic; }
    // The character a tell or party line goes to (0 for none); sending a line clears it.
    int32_t TargetId() const { return m_iTargetId; }
    void SetTargetId(int32_t id) { m_iTargetId = id; }

private:
    int SkipBlanks(int position) const;
    // The run of capitals (and digits when asked) at the position into the command word.
    int TakeWord(int position, bool digits);
    int SelectTarget(int position);
    int AddressLine(int position);
    int Command(int position);
    int SendText(int position);
    // The segment at the position into the plain text, coded and decoded; the position after it.
    int TakeSegment(int position);
    int TakeLineToSend(int position);
    void EchoAndSend(int channel);
    int SendPrefixed(int position, const char* prefix, int style, int channel);
    void TakeTargetIfNone();
    int32_t SelectedTarget() const;
    Model* OwnPlayer() const;
    bool ReadReceived(RecordReader& reader, int32_t& sender, int32_t* messageId, int32_t& length);
    // The name a received line shows for its sender; empty while nothing is known of the sender (the
    // line waits for its name).
    std::string SpeakerName(int32_t sender) const;
    // Whether the known characters hold the sender or it is a creature in sight.
    bool SpeakerKnown(int32_t sender) const;
    // The speaker of a line shown, among the recent ones.
    void NoteSpeaker(int32_t sender);
    // The player logic's time (0 without one).
    double Now() const;
    static void ForgetSeenTells();

    void Put(uint8_t code);
    void PutSpace();
    int EncodeRun(const char* run, int length);
    bool PutWordCode(int length);
    void DropSpaceBefore();
    void AppendCharacter(char c, int& length);
    void AppendWord(const char* word, int& length);
    ChatTypedWords::Node* FirstNotBelow(const char* prefix) const;
    void WriteSuggestFile() const;

    PlayerLogic* m_pLogic;
    ChatBasicDictionary m_BasicDictionary;
    ChatWordDictionary m_ExtendedDictionary{"ChatEDictionary"};
    ChatWordDictionary m_ExtraDictionary{"ChatEEDictionary"};
    char m_szPlainText[kPlainTextSize] = {};
    uint8_t m_aCoded[kCodedSize] = {};
    int m_iCodedLength = 0;
    char m_szDecodedText[kDecodedSize] = {};
    char m_szWord[ChatWordDictionary::kMaxLetters + 1] = {};
    ChatTypedWords m_TypedWords;
    int m_iTypedWordCount = 0;
    char m_aszCompletions[kCompletionSlots][kCompletionSize] = {};
    // Encoding state: whether the virtual leading space is still the first byte, and where the last
    // space code was written (a dictionary code removes a space code right before it).
    bool m_bLeadingSpace = false;
    int m_iLastSpace = -1;
    int32_t m_iTargetId = 0;
    // Display states: say, shout, tell, party.
    int32_t m_iSayState = kInputChannel;
    int32_t m_iShoutState = kShown;
    int32_t m_iTellState = kShown;
    int32_t m_iPartyState = kShown;
    int32_t m_iInputChannel = kSayChannel;
    // The speakers of the last kRecentLines lines shown, a ring (0 where no line was shown yet).
    int32_t m_aiRecentSpeakers[kRecentLines] = {};
    int m_iNextSpeaker = 0;
    char m_szLine[kLineSize] = {};
    char m_szCommandWord[kCommandWordSize] = {};
    WaitingChatLines m_WaitingLines;
};
