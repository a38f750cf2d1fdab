#pragma once
// Which request each server answer answers. The own player's request slot holds one request at a time
// (a step id and its parameter, resent every second until it is answered); an answer of another kind,
// late, duplicated or unsolicited, must not pass for the answer to the request that waits, or that
// request is cleared unsent and never answered.

#include <cstdint>

struct RequestAnswer {
    int type = 0;
    // The request steps an answer of this type answers (0 ends the list); none for an answer to an
    // executed step, which no request waits for.
    int32_t steps[2] = {};
    // When the server may send it with no request of its own waiting: then it does its work whatever
    // waits, and the waiting request of another step stays.
    enum class Unasked { Never, Always, BeforeTheWorld };
    Unasked unasked = Unasked::Never;
    // Whether it names the thing its request is about (the int32 at T+5, the request's parameter): one
    // about another thing, late or duplicated, answers another request of the same step.
    bool namesThing = false;

    bool Answers(int32_t stepId) const { return stepId != 0 && (steps[0] == stepId || steps[1] == stepId); }
    // In the start-up stage given (0 in the world).
    bool ComesUnasked(int32_t stage) const {
        return unasked == Unasked::Always || (unasked == Unasked::BeforeTheWorld && stage != 0);
    }
    // An answer naming the thing `named` answers the request about `asked`: the same thing, or any when
    // the request names none. Every answer about a thing names it, a refusal too: one naming thing 0
    // while a request about a thing waits answers another request.
    bool AboutThing(int32_t named, int32_t asked) const {
        return !namesThing || asked == 0 || named == asked;
    }
};

// The answer kind of a message type, or null for a type that answers no request.
const RequestAnswer* requestAnswerOf(int type);
