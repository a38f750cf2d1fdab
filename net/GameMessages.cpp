/*
 * Turns a numeric event code into one chat line. showGameMessage searches a constant table for the
 * code, picks one of that entry's texts at random and passes it to the chat output through a local
 * buffer. The table is read-only, so nothing here is kept from one message to the next.
 */
#include "net/GameMessages.h"

#include "net/ChatOutput.h"
#include "platform/sys/CrtRand.h"

#include <cstddef>
#include <cstdio>

namespace {

constexpr int kGameMessageStyle = 5;
constexpr size_t kTextSize = 256;

struct GameMessage {
    int code;
    // Must lie between 1 and the number of texts filled in: unused slots are null, so a larger
    // count could choose one of them, and zero would make the modulo in showGameMessage divide by
    // zero.
    int variants;
    const char* texts[5];
};

constexpr GameMessage kGameMessages[] = {
    {1,
     3,
     {"You are now under water. You can't breath!\n",
      "You have surfaced under water, so you had to stop breathing.\n", "You can't breath under water!\n"}},
    {5,
     4,
     {"You've tried to take a breath, but your lungs are now full of water! You've died a while later...\n",
      "You've swallowed a huge ammount of water. You've died from lack of oxygen!\n",
      "You... You cant breath! Due to lack of oxygen, you died in terrible pain.\n",
      "You are out of oxygen. You've drowned!\n"}},
    {10,
     2,
     {"That was little too high. You've stretched a muscle or something.\n",
      "Ouch! That altitude was too big. Something snaped in your anckle.\n"}},
    {11,
     3,
     {"Whoa! Now that was a JUMP! A little higher and you would propably broke your arm or leg!\n",
      "Your leg suffered heavily after that fall! That hurths...\n",
      "Your arm suffered heavily after that fall! That hurths...\n"}},
    {12,
     2,
     {"That was a really high altitude! You've done yourself a serious harm!\n",
      "You've almost lost your concious after that fall! Everything hurts you badly!\n"}},
    {13,
     2,
     {"Few more inches higher and you would be a gonner for sure. You're alive... yet... But for how long?\n",
      "That fall almost killed you! Everything hurt you so... so badly! You can't stand the pain!\n"}},
    {14,
     5,
     {"Whoops! That fall was deadly for you. \n",
      "After that fall, death was imminent when your neck snapped.\n",
      "No one could survive that. Not even you...\n", "Death was instant after a fall from that altitude.\n",
      "BONZAI!!! That was a perfect jump. Mr death gives you 10 points for that one!\n"}},
    {20,
     3,
     {"Wygladsz podejrzanie wiec bedziesz musial drozej zaplacic.\n",
      "Sprzedawca widzi zobaczyl ze jestes player killerem.\n",
      "W tym sklepie nie lubia player killerow. Napewno beda placili ci mniej za twoj towar. :(\n"}},
};

} // namespace

void showGameMessage(int32_t argument) {
    // The upper half is dropped before the search, so 0x0001000E gives 14; the unsigned cast keeps
    // a negative argument within 0 to 65535.
    const int code = static_cast<int>(static_cast<uint32_t>(argument) & 0xFFFF);
    char text[kTextSize] = " ";
    const char* chosen = " \n";
    for (const GameMessage& message : kGameMessages) {
        if (message.code == code) {
            // With three variants, a draw of 7 picks index 1.
            chosen = message.texts[crtRand() % message.variants];
            break;
        }
    }
    // A text longer than 255 characters would be cut, with its terminator kept.
    std::snprintf(text, sizeof(text), "%s", chosen);
    netChatAddText(text, kGameMessageStyle, 0);
}
