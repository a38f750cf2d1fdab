#pragma once
// The float point and rectangle of every window position, hit test and layout, in screen pixels
// unless a caller says otherwise (texture rectangles hold 0..1 or texture pixels).

#include "engine/FloatArray.h"

struct FPoint {
    float x = 0.0f;
    float y = 0.0f;

    void Set(float px, float py) {
        x = px;
        y = py;
    }
    void Add(const FPoint& other) {
        x += other.x;
        y += other.y;
    }
};

struct FRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    void Set(float l, float t, float r, float b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void Copy(const FRect& other) { *this = other; }
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    float Area() const { return Height() * Width(); }
    void Offset(const FPoint& p) {
        left += p.x;
        right += p.x;
        top += p.y;
        bottom += p.y;
    }
    // Every value truncated towards zero first; the edges belong to the rectangle.
    bool Contains(const FPoint& p) const;
    // 0 outside; 1 inside; within 2 pixels of an edge: 2 top, 3 top-left, 4 top-right, 5 bottom,
    // 6 bottom-left, 7 bottom-right, 8 left, 9 right.
    int BorderZone(const FPoint& p) const;

    bool operator==(const FRect&) const = default;
};

using FRectArray = ValueArray<FRect>;
