#pragma once
// Key policies of SortedMap and OwnedMap: where the key sits in a value and how keys are ordered.
//
// A policy is a struct with:
//   using Key = ...;                         the key type kept in every node
//   static Key KeyOf(const V& value);        the key read from a value
//   static bool Less(Key a, Key b);          true when a goes to the left of b
//   static bool Equal(Key a, Key b);
//   static bool IsReserved(Key key);         the key of the sentinel: a find of it yields the sentinel
//   static bool RefusesReserved;             Insert ignores a value whose key is reserved
//   static void ClearKey(V& value);          turns a value into a sentinel (ResetSentinel)
// Values whose key is not a plain member write their own policy with the same members.

#include <cstdint>
#include <cstring>

// A 32-bit key held in the integer member `Field` of the value, compared as a signed 32-bit number;
// key 0 is the sentinel's.
template <class V, auto Field> struct IntKey {
    using Key = int32_t;
    static Key KeyOf(const V& value) { return static_cast<int32_t>(value.*Field); }
    static bool Less(Key a, Key b) { return a < b; }
    static bool Equal(Key a, Key b) { return a == b; }
    static bool IsReserved(Key key) { return key == 0; }
    static constexpr bool RefusesReserved = false;
    static void ClearKey(V& value) { value.*Field = 0; }
};

// Byte-wise comparison of zero-terminated texts as unsigned characters (strcmp order).
inline int compareKeyText(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

// A zero-terminated text key held in the character array `Field` of the value. The empty text (or
// null) is the sentinel's key and is never stored. With Reversed, greater texts go to the left, so
// the in-order thread runs from the greatest text to the smallest.
template <class V, auto Field, bool Reversed = false> struct TextKey {
    using Key = const char*;
    static Key KeyOf(const V& value) { return value.*Field; }
    static bool Less(Key a, Key b) { return Reversed ? compareKeyText(a, b) > 0 : compareKeyText(a, b) < 0; }
    static bool Equal(Key a, Key b) { return compareKeyText(a, b) == 0; }
    static bool IsReserved(Key key) { return key == nullptr || key[0] == 0; }
    static constexpr bool RefusesReserved = true;
    static void ClearKey(V& value) { (value.*Field)[0] = 0; }
};
