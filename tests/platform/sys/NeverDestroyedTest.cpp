#include "platform/sys/NeverDestroyed.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

int g_NeverDestroyedEnds = 0;

struct Counted {
    Counted(int number, char tag) : number(number), tag(tag) {}
    ~Counted() { ++g_NeverDestroyedEnds; }
    int number;
    char tag;
};

} // namespace

// Built in place from the arguments and reached through * and ->; its destructor never runs, so exit
// registers none for a static of it.
TEST(NeverDestroyed, BuildsInPlaceAndNeverRunsTheDestructor) {
    static_assert(std::is_trivially_destructible_v<NeverDestroyed<Counted>>);
    {
        NeverDestroyed<Counted> counted(7, 'x');
        EXPECT_EQ(counted->number, 7);
        EXPECT_EQ((*counted).tag, 'x');
        counted->number = 8;
        const NeverDestroyed<Counted>& seen = counted;
        EXPECT_EQ(seen->number, 8);
    }
    EXPECT_EQ(g_NeverDestroyedEnds, 0);
}
