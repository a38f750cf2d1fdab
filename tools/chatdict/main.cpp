// chatdict OUTDIR [--words DIR]: writes the three chat dictionary texts (basic.txt, extended.txt,
// extra.txt) into OUTDIR, from the demo's word lists or from the lists of the same names in DIR.

#include "tools/chatdict/ChatWordLists.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string output;
    std::string words;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--words") == 0 && i + 1 < argc) {
            words = argv[++i];
        } else if (argv[i][0] != '-' && output.empty()) {
            output = argv[i];
        } else {
            output.clear();
            break;
        }
    }
    if (output.empty()) {
        std::fprintf(stderr, "usage: chatdict OUTDIR [--words DIR]\n");
        return 2;
    }
    chatdict::DictionaryTexts texts;
    std::string error;
    if (words.empty()) {
        texts = chatdict::demoDictionaries();
        if (texts.basic.empty()) {
            return 1;
        }
    } else if (!chatdict::readWordLists(words, texts, error)) {
        std::fprintf(stderr, "chatdict: %s\n", error.c_str());
        return 1;
    }
    if (!chatdict::writeDictionaries(output, texts, error)) {
        std::fprintf(stderr, "chatdict: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote the chat dictionaries to %s\n", output.c_str());
    return 0;
}
