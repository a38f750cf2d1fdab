/*
 * Computes the demo's pictures in memory and packs them as BMP or TGA bytes; nothing here touches
 * a file. A picture function starts from a zeroed image, works out light from distances, bands and
 * sine waves, and stores its pixels through setPixel. Round pictures pass a small shading function
 * to roundPicture, and softSpot supplies the soft falloffs. The encoders copy the finished bytes
 * and rely on the channel order and top-down rows that setPixel leaves. No state is shared and no
 * random numbers are used, so a picture does not depend on which others were made before it.
 */
#include "tools/demogen/DemoImages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Zeroed bytes mean black and, with four channels, fully transparent until a pixel is set. The
// size is multiplied as size_t so that large dimensions do not overflow an int.
DemoImage blankImage(int width, int height, int channels) {
    DemoImage image;
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.pixels.assign(static_cast<size_t>(width) * height * channels, 0);
    return image;
}

// Values are cut off, not wrapped: 300 becomes 255 and -5 becomes 0. The fraction is dropped, so
// 127.5 is stored as 127.
uint8_t toByte(double value) {
    return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

// Takes red, green, blue but stores blue first, the order both encoders copy out unchanged. With
// three channels the alpha is ignored. x and y are not checked, so callers must keep them inside
// the picture.
void setPixel(DemoImage& image, int x, int y, double r, double g, double b, double a = 255.0) {
    uint8_t* pixel = &image.pixels[(static_cast<size_t>(y) * image.width + x) * image.channels];
    pixel[0] = toByte(b);
    pixel[1] = toByte(g);
    pixel[2] = toByte(r);
    if (image.channels == 4) {
        pixel[3] = toByte(a);
    }
}

// A square picture with alpha whose pixels shade sets from their distance to the middle.
template <typename Shade> DemoImage roundPicture(Shade shade, int kSize = 64) {
    DemoImage image = blankImage(kSize, kSize, 4);
    // The middle lies between pixels, at 31.5 for a size of 64, so the four central pixels are
    // about 0.7 away from it and the border pixels at least 31.5. A shape that ends by radius 31
    // is therefore never cut off by the border.
    const double centre = (kSize - 1) / 2.0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            shade(image, x, y, std::hypot(x - centre, y - centre));
        }
    }
    return image;
}

// Low byte first, as both file formats need; bits above the sixteenth are dropped.
void putU16(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void putU32(std::vector<uint8_t>& out, unsigned value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

// 1 in the middle, 0 from the radius outwards, squared for a soft edge.
double softSpot(double distance, double radius) {
    // At half the radius t is 0.5 and the result 0.25. The radius must be above zero because it
    // divides.
    const double t = std::clamp(1.0 - distance / radius, 0.0, 1.0);
    return t * t;
}

} // namespace

DemoImage loginBackPicture() {
    constexpr int kSize = 256;
    DemoImage image = blankImage(kSize, kSize, 3);
    const double step = 2.0 * std::numbers::pi / kSize;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Two and three periods across: the right edge meets the left, the bottom meets the top.
            const double waves = std::sin(2 * step * x) * std::cos(3 * step * y);
            // Moving 256 pixels in x or y adds four whole turns, so the diagonal ripple joins up
            // at the edges too.
            const double ripple = std::sin(4 * step * (x + y));
            setPixel(image, x, y, 40 + 25 * waves, 55 + 20 * ripple, 90 + 35 * waves * ripple);
        }
    }
    return image;
}

DemoImage selectionPicture() {
    return roundPicture([](DemoImage& image, int x, int y, double radius) {
        // Peaks at radius 26 and falls in a straight line to nothing at 22 and 30. The colour
        // stays white and only alpha draws the shape, so blended edges do not turn dark.
        const double ring = std::max(0.0, 1.0 - std::abs(radius - 26.0) / 4.0);
        setPixel(image, x, y, 255, 255, 255, 255 * ring);
    });
}

DemoImage shadowCirclePicture() {
    return roundPicture([](DemoImage& image, int x, int y, double radius) {
        // Doubling before the cap gives a flat white middle: softSpot is at least 0.5 up to a
        // radius of about 8.2, and from there the shade falls to black at 28.
        const double shade = 255 * std::min(1.0, 2.0 * softSpot(radius, 28.0));
        setPixel(image, x, y, shade, shade, shade);
    });
}

DemoImage dummyIconPicture() {
    constexpr int kSize = 32;
    DemoImage image = blankImage(kSize, kSize, 3);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool rim = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
            // The second diagonal is where x + y equals 31; away from the corners each one is
            // three pixels wide in a row.
            const bool cross = std::abs(x - y) < 2 || std::abs(x + y - (kSize - 1)) < 2;
            const double shade = rim || cross ? 60 : 150;
            setPixel(image, x, y, shade, shade, shade);
        }
    }
    return image;
}

DemoImage copyrightsPicture() {
    DemoImage image = blankImage(400, 200, 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Bands are numbered 0 to 7, and the three bits of the number switch red, green and
            // blue. At x = 270 the band is 5, so red and blue are high and green is low.
            const int band = x / 50;
            double r = (band & 1) ? 200 : 60;
            double g = (band & 2) ? 180 : 50;
            double b = (band & 4) ? 220 : 70;
            // The doubled y term flattens the diamond: it reaches 119 pixels sideways from (200,
            // 100) but only 59 up and down.
            if (std::abs(x - 200) + 2 * std::abs(y - 100) < 120) {
                r = 240;
                g = 210;
                b = 90;
            }
            setPixel(image, x, y, r, g, b);
        }
    }
    return image;
}

DemoImage titlePicture() {
    DemoImage image = blankImage(512, 256, 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double t = static_cast<double>(y) / image.height;
            double r = 30 + 150 * t;
            double g = 20 + 60 * t;
            double b = 80 - 40 * t;
            for (int ring = 0; ring < 3; ++ring) {
                // Centres sit at x = 136, 256 and 376. A ring covers radii between 54 and 66, so
                // neighbours 120 apart cross, and the later ring paints over the earlier one.
                const double radius = std::hypot(x - (136.0 + 120 * ring), y - 128.0);
                if (std::abs(radius - 60.0) < 6.0) {
                    r = 250 - 60 * ring;
                    g = 200;
                    b = 60 + 80 * ring;
                }
            }
            setPixel(image, x, y, r, g, b);
        }
    }
    return image;
}

DemoImage skyGradientPicture() {
    DemoImage image = blankImage(8, 64, 3);
    for (int y = 0; y < image.height; ++y) {
        // Dividing by height - 1 lets the last row reach t = 1 exactly, which gives 115, 125, 155
        // there.
        const double t = static_cast<double>(y) / (image.height - 1);
        for (int x = 0; x < image.width; ++x) {
            setPixel(image, x, y, 255 - 140 * t, 255 - 130 * t, 255 - 100 * t);
        }
    }
    return image;
}

DemoImage sunPicture() {
    return roundPicture([](DemoImage& image, int x, int y, double radius) {
        // A bright core of radius 12, then a halo that fades out by radius 31.
        const double halo = std::clamp(1.0 - (radius - 12.0) / 19.0, 0.0, 1.0);
        // The halo is still 1 where the core ends, so no step shows; at radius 21.5 it is 0.5 and
        // the light 0.25.
        const double light = radius <= 12.0 ? 1.0 : halo * halo;
        setPixel(image, x, y, 255 * light, 244 * light, 208 * light, 255 * light);
    });
}

DemoImage moonPicture() {
    return roundPicture([](DemoImage& image, int x, int y, double radius) {
        // Full up to radius 20 and zero from 21, which smooths the rim over one pixel.
        const double edge = std::clamp(21.0 - radius, 0.0, 1.0);
        const double patches = (std::hypot(x - 26.0, y - 25.0) < 6.0 ? 0.25 : 0.0) +
                               (std::hypot(x - 38.0, y - 36.0) < 4.5 ? 0.2 : 0.0);
        const double light = edge * (1.0 - patches) * (1.0 - 0.2 * radius / 21.0);
        // Alpha follows the edge alone, so the patches and the dimming towards the rim darken the
        // disc without making it see-through.
        setPixel(image, x, y, 225 * light, 230 * light, 245 * light, 255 * edge);
    });
}

DemoImage flamePicture() {
    return roundPicture([](DemoImage& image, int x, int y, double radius) {
        const double glow = softSpot(radius, 31.0);
        const double heart = softSpot(radius, 12.0);
        setPixel(image, x, y, 255 * glow, 140 * glow + 100 * heart, 30 * glow + 60 * heart, 255);
    });
}

// A soft core with four thin rays that fade out well inside the picture's edge.
DemoImage flarePicture() {
    return roundPicture([](DemoImage& image, int x, int y, double radius) {
        const double dx = std::abs(x - 31.5);
        const double dy = std::abs(y - 31.5);
        // The smaller of dx and dy is the distance to the nearer axis, so the light stays on a
        // cross four pixels wide. The second spot ends the rays by radius 26.
        const double rays = 0.6 * softSpot(std::min(dx, dy), 2.0) * softSpot(radius, 26.0);
        const double light = std::min(1.0, softSpot(radius, 14.0) + rays);
        setPixel(image, x, y, 255 * light, 250 * light, 230 * light, 255);
    });
}

DemoImage waterPicture() {
    return roundPicture([](DemoImage& image, int x, int y, double radius) {
        // The sine product varies the puff between 0.6 and 1.0 of its plain strength.
        const double puff = softSpot(radius, 30.0) * (0.8 + 0.2 * std::sin(x * 0.7) * std::cos(y * 0.5));
        setPixel(image, x, y, 150 * puff, 190 * puff, 230 * puff, 255);
    });
}

DemoImage glowPicture() {
    return roundPicture([](DemoImage& image, int x, int y, double radius) {
        const double light = softSpot(radius, 31.0);
        setPixel(image, x, y, 255 * light, 255 * light, 255 * light, 255);
    });
}

DemoImage dropPicture() {
    DemoImage image = blankImage(16, 64, 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The product is already a double when y enters, so the division keeps its fraction.
            // Light grows from nothing in the top row to its strongest in the bottom one, within
            // columns 4 to 11.
            const double light = softSpot(std::abs(x - 7.5), 4.0) * y / (image.height - 1);
            setPixel(image, x, y, 220 * light, 230 * light, 255 * light, 255 * light);
        }
    }
    return image;
}

DemoImage flakePicture() {
    return roundPicture(
        [](DemoImage& image, int x, int y, double radius) {
            // The 15.5 is the middle of a 32-pixel picture and must change together with the size
            // passed below.
            const double angle = std::atan2(y - 15.5, x - 15.5);
            // Six arms: the distance to the nearest arm across its direction.
            const double arm = std::abs(std::sin(3.0 * angle)) * radius;
            // The sine is zero at six angles 60 degrees apart, which makes the arms; the small
            // spot fills the hub, and the cap keeps the sum within 1.
            const double light =
                std::min(1.0, softSpot(arm, 2.0) * softSpot(radius, 15.0) + softSpot(radius, 4.0));
            setPixel(image, x, y, 255 * light, 255 * light, 255 * light, 255 * light);
        },
        32);
}

DemoImage splashPicture() {
    return roundPicture(
        [](DemoImage& image, int x, int y, double radius) {
            const double ring = softSpot(std::abs(radius - 11.0), 3.0);
            setPixel(image, x, y, 230 * ring, 240 * ring, 255 * ring, 255 * ring);
        },
        32);
}

DemoImage bloodPicture() {
    return roundPicture(
        [](DemoImage& image, int x, int y, double radius) {
            const double drop = softSpot(radius, 15.0);
            // The square root undoes softSpot's squaring, so alpha falls evenly while the colour
            // darkens faster. At radius 7.5 drop is 0.25: red is 90 and alpha 127.
            setPixel(image, x, y, 200 * drop + 40, 20 * drop, 20 * drop, 255 * std::sqrt(drop));
        },
        32);
}

DemoImage shockPicture() {
    return roundPicture([](DemoImage& image, int x, int y, double radius) {
        // Spans radii 13 to 31, just inside the border.
        const double ring = softSpot(std::abs(radius - 22.0), 9.0);
        setPixel(image, x, y, 200 * ring, 225 * ring, 255 * ring, 255 * ring);
    });
}

DemoImage starPicture() {
    DemoImage image = blankImage(64, 64, 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // One wave takes 16 rows, so four fit the height and the top meets the bottom. Blue
            // stays at 255, which tints the darker bands blue.
            const double band = 0.85 + 0.15 * std::sin(y * std::numbers::pi / 8.0);
            setPixel(image, x, y, 255 * band, 255 * band, 255, 255);
        }
    }
    return image;
}

DemoImage shardPicture() {
    DemoImage image = blankImage(32, 32, 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The inner sine shifts the stripes from row to row, so the grain looks bent instead
            // of ruled.
            const double grain = 0.75 + 0.25 * std::sin(x * 1.3 + std::sin(y * 0.9) * 2.0);
            setPixel(image, x, y, 150 * grain, 130 * grain, 110 * grain, 255);
        }
    }
    return image;
}

DemoImage bandPicture() {
    DemoImage image = blankImage(64, 32, 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double across = softSpot(std::abs(y - 15.5), 16.0);
            // The core's middle swings three rows either way and fades within four, so it stays
            // inside the 32 rows.
            const double core = softSpot(std::abs(y - 15.5 - 3.0 * std::sin(x * 0.4)), 4.0);
            const double light = std::min(1.0, 0.6 * across + core);
            setPixel(image, x, y, 180 * light + 60 * core, 200 * light + 55 * core, 255 * light, 255 * light);
        }
    }
    return image;
}

DemoImage ropePicture() {
    DemoImage image = blankImage(64, 16, 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double strand = 0.6 + 0.4 * std::sin((x + y) * 0.8);
            const double body = softSpot(std::abs(y - 7.5), 8.0);
            // The strands slant because they depend on x + y. They are left out of alpha, so the
            // dark grooves stay as solid as the ridges.
            setPixel(image, x, y, 200 * strand * body, 150 * strand * body, 80 * strand * body, 255 * body);
        }
    }
    return image;
}

DemoImage whiteRingPicture() {
    return roundPicture([](DemoImage& image, int x, int y, double radius) {
        const double ring = softSpot(std::abs(radius - 26.0), 5.0);
        setPixel(image, x, y, 255 * ring, 255 * ring, 255 * ring, 255 * ring);
    });
}

std::vector<uint8_t> encodeBmp(const DemoImage& image) {
    // Rounds up to a multiple of 4: 5 pixels take 15 bytes and are stored as 16, while 400 pixels
    // take 1200 and need no padding.
    const unsigned rowSize = (static_cast<unsigned>(image.width) * 3 + 3) & ~3u;
    const unsigned dataSize = rowSize * static_cast<unsigned>(image.height);
    std::vector<uint8_t> out = {'B', 'M'};
    // The 54 bytes are the 14 of the file header plus the 40 of the info header.
    putU32(out, 54 + dataSize);
    putU32(out, 0);  // reserved
    putU32(out, 54); // where the pixels start
    putU32(out, 40); // the info header
    putU32(out, static_cast<unsigned>(image.width));
    putU32(out, static_cast<unsigned>(image.height));
    putU16(out, 1);  // planes
    putU16(out, 24); // bits a pixel
    for (int i = 0; i < 6; ++i) {
        putU32(out, 0); // no compression, size, resolutions, palette
    }
    // A positive height in the header means bottom-up rows, so the last row goes first.
    for (int y = image.height - 1; y >= 0; --y) {
        const uint8_t* row = &image.pixels[static_cast<size_t>(y) * image.width * image.channels];
        for (int x = 0; x < image.width; ++x) {
            // Steps by the image's channels but copies three bytes, which is how alpha gets
            // dropped.
            out.insert(out.end(), row + x * image.channels, row + x * image.channels + 3);
        }
        out.resize(out.size() + (rowSize - static_cast<unsigned>(image.width) * 3), 0);
    }
    return out;
}

std::vector<uint8_t> encodeTga(const DemoImage& image) {
    std::vector<uint8_t> out;
    out.reserve(18 + image.pixels.size());
    out.push_back(0); // no image id
    out.push_back(0); // no colour map
    out.push_back(2); // uncompressed true colour
    for (int i = 0; i < 5; ++i) {
        out.push_back(0); // colour-map start, length and entry size
    }
    putU16(out, 0); // x origin
    putU16(out, 0); // y origin
    putU16(out, static_cast<unsigned>(image.width));
    putU16(out, static_cast<unsigned>(image.height));
    out.push_back(static_cast<uint8_t>(image.channels * 8));
    // Bit 5: rows top-down; the low bits count the alpha bits.
    out.push_back(static_cast<uint8_t>(0x20 | (image.channels == 4 ? 8 : 0)));
    // Pixels already have TGA's byte order, and the flag above declares their row order, so they
    // go out in one piece.
    out.insert(out.end(), image.pixels.begin(), image.pixels.end());
    return out;
}
