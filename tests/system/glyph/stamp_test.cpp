// Stamped letters against letters drawn stroke by stroke: every byte at every magnification,
// whole and cut by the viewport, on a busy background, must leave the same buffer, byte for
// byte, and the same drawing state, and record every pixel it changed. Each case runs both
// ways a stamp is put: blended in words, and with masked stores where the processor has them.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "system/glyph/glyph.h"
#include "machine/graphics/graphics_stamp.h"
#include "glyph_support.h"

namespace sys {
namespace {

using testing_support::FreshScreen;
using testing_support::Pixels;
using testing_support::Snapshot;

struct Viewport {
  int left, top, right, bottom, clip;
};
struct Place {
  int x, y;  // the cursor, viewport coordinates
};

// Every colour number somewhere, so that a stamp painting an unpainted pixel shows.
Pixels Background() {
  Pixels p(machine::kScreenWidth * machine::kScreenHeight);
  for (int y = 0; y < machine::kScreenHeight; ++y)
    for (int x = 0; x < machine::kScreenWidth; ++x)
      p[static_cast<size_t>(y) * machine::kScreenWidth + x] =
          static_cast<uint8_t>((x * 7 + y * 3) & 15);
  return p;
}

void Load(const Pixels& p) {
  std::memcpy(&machine::machine.fb.pixels[0][0], p.data(), p.size());
  machine::machine.fb.dirty = machine::DirtyRect{};
}

// Whole in the middle; across each edge of the viewport; and far outside it.
std::vector<Place> PlacesFor(const Viewport& v, int size) {
  const int w = v.right - v.left, h = v.bottom - v.top, cell = 8 * size;
  return {{w / 2, h / 2}, {-cell / 2, h / 2}, {w - cell / 2, h / 3},
          {w / 3, 0},     {w / 3, -cell / 2}, {w / 4, h - cell / 2},
          {w - 3, h - 3}, {-5000, 40},        {w / 2, h + 3 * cell}};
}

void PutAt(uint8_t b, const Place& at) {
  g.iXPos = static_cast<int16_t>(at.x);
  g.iYPos = static_cast<int16_t>(at.y);
  g.fSuppressBlank = 0;
  PutAccentedChar(b);
}

// The ways this processor can put stamps: words always, masked stores where it has them.
struct Way {
  const char* name;
  bool vectors;
};
std::vector<Way> Ways() {
  std::vector<Way> ways = {{"words", false}};
  if (bgi::StampVectorsAvailable()) ways.push_back({"masked stores", true});
  return ways;
}

// Puts stamps the given way for the rest of a scope, and back to the default after.
class PutWay {
 public:
  explicit PutWay(const Way& w) : trace_(__FILE__, __LINE__, w.name) {
    bgi::UseStampVectors(w.vectors);
    UseLetterStamps(true);  // sets taken under the other way are dropped
  }
  ~PutWay() { bgi::UseStampVectors(true); }
  PutWay(const PutWay&) = delete;
  PutWay& operator=(const PutWay&) = delete;

 private:
  testing::ScopedTrace trace_;
};

bool ScreenIs(const Pixels& p) {
  return std::memcmp(&machine::machine.fb.pixels[0][0], p.data(), p.size()) == 0;
}

// Every pixel that differs from before lies inside the change record.
void ExpectRecorded(const Pixels& before) {
  const auto& fb = machine::machine.fb;
  for (int y = 0; y < machine::kScreenHeight; ++y) {
    const uint8_t* was = &before[static_cast<size_t>(y) * machine::kScreenWidth];
    if (std::memcmp(fb.pixels[y], was, machine::kScreenWidth) == 0) continue;
    for (int x = 0; x < machine::kScreenWidth; ++x) {
      if (fb.pixels[y][x] == was[x]) continue;
      ASSERT_TRUE(!fb.dirty.Empty() && x >= fb.dirty.x0 && x <= fb.dirty.x1 && y >= fb.dirty.y0 &&
                  y <= fb.dirty.y1)
          << "changed pixel (" << x << ", " << y << ") outside the change record";
    }
  }
}

// Each byte goes to all its places once drawn and once stamped, from the same buffer and
// state; the first stamped place records the stamp, the others replay it.
TEST(LetterStamps, EveryByteAtEverySizeMatchesTheDrawnLetter) {
  const Pixels background = Background();
  const Viewport viewports[] = {{0, 0, 639, 479, 1}, {24, 40, 601, 410, 1}, {24, 40, 601, 410, 0}};
  for (const Way& way : Ways()) {
    const PutWay put_way(way);
    for (int16_t size = 1; size <= 8; ++size) {
      for (const Viewport& v : viewports) {
        FreshScreen(size, true, 0, 9);
        bgi::setviewport(v.left, v.top, v.right, v.bottom, v.clip);
        const std::vector<Place> places = PlacesFor(v, size);
        for (int b = 0; b < 256; ++b) {
          SCOPED_TRACE(testing::Message() << "size " << size << ", viewport " << v.left << ","
                                          << v.top << " clip " << v.clip << ", byte " << b);
          const machine::GraphicsState state = machine::machine.gfx;
          UseLetterStamps(false);
          Load(background);
          for (const Place& at : places) PutAt(static_cast<uint8_t>(b), at);
          const Pixels drawn = Snapshot();
          const machine::GraphicsState drawn_state = machine::machine.gfx;

          UseLetterStamps(true);
          machine::machine.gfx = state;
          Load(background);
          const uint32_t serial = machine::machine.fb.serial;
          for (const Place& at : places) PutAt(static_cast<uint8_t>(b), at);
          ASSERT_TRUE(ScreenIs(drawn));
          ASSERT_TRUE(machine::machine.gfx == drawn_state);
          ASSERT_NO_FATAL_FAILURE(ExpectRecorded(background));
          if (!ScreenIs(background)) { EXPECT_NE(machine::machine.fb.serial, serial); }
        }
      }
    }
  }
}

// The box a letter paints with the cursor at (x, y), or x1 < x0 when it paints nothing.
machine::DirtyRect PaintedBox(uint8_t b, const Place& at) {
  Load(Pixels(machine::kScreenWidth * machine::kScreenHeight, 0));
  PutAt(b, at);
  machine::DirtyRect box;
  const Pixels p = Snapshot();
  for (int y = 0; y < machine::kScreenHeight; ++y)
    for (int x = 0; x < machine::kScreenWidth; ++x)
      if (p[static_cast<size_t>(y) * machine::kScreenWidth + x] != 0) box.Add(x, y);
  return box;
}

// A letter put whole against the screen's right edge, its bottom on the last row: a store of
// a row's pixels reaches past the row's end, or past the buffer's, and must write nothing
// there (the next row, the palette and the state after the buffer keep their bytes).
TEST(LetterStamps, ALetterAgainstTheScreensLastPixelWritesNothingPastIt) {
  const Pixels background = Background();
  for (const Way& way : Ways()) {
    const PutWay put_way(way);
    for (int16_t size = 1; size <= 8; ++size) {
      for (int b = 0x21; b < 256; b += 7) {
        SCOPED_TRACE(testing::Message() << "size " << size << ", byte " << b);
        FreshScreen(size, true, 0, 9);
        UseLetterStamps(false);
        const machine::DirtyRect box = PaintedBox(static_cast<uint8_t>(b), {200, 200});
        if (box.Empty()) continue;
        const Place corner{200 + machine::kScreenWidth - 1 - box.x1,
                           200 + machine::kScreenHeight - 1 - box.y1};
        const machine::Machine start = machine::machine;
        const State start_g = g;
        auto put = [&](bool stamps) {
          machine::machine = start;
          g = start_g;
          UseLetterStamps(stamps);
          Load(background);
          PutAt(static_cast<uint8_t>(b), corner);
          PutAt(static_cast<uint8_t>(b), corner);  // the first records, the second replays
          return Snapshot();
        };
        const Pixels drawn = put(false);
        const Pixels stamped = put(true);
        ASSERT_TRUE(stamped == drawn);
        EXPECT_TRUE(std::memcmp(&machine::machine.fb.palette, &start.fb.palette,
                                sizeof start.fb.palette) == 0);
        EXPECT_TRUE(machine::machine.gfx == start.gfx);
        ASSERT_NO_FATAL_FAILURE(ExpectRecorded(background));
      }
    }
  }
}

TEST(LetterStamps, AChangedLineStyleTakesAStampOfItsOwn) {
  FreshScreen(3);
  const uint8_t marked = 0x8C;  // a letter with a mark of strokes
  auto draw = [&](bool stamps, int thickness, unsigned pattern) {
    UseLetterStamps(stamps);
    Load(Background());
    bgi::setlinestyle(bgi::USERBIT_LINE, pattern, thickness);
    PutAt(marked, {200, 200});
    return Snapshot();
  };
  for (const auto& [thickness, pattern] :
       {std::pair{1, 0xAAAAu}, std::pair{3, 0xFFFFu}, std::pair{1, 0xF0F0u}}) {
    const Pixels drawn = draw(false, thickness, pattern);
    EXPECT_TRUE(draw(true, thickness, pattern) == drawn) << thickness << " " << pattern;
  }
  UseLetterStamps(true);
}

// Between two letters anything may be written straight into the state, past every setter:
// the second letter must come out as drawn under the new state, never as the stamp taken
// under the old one. Each case changes one thing the letters depend on.
TEST(LetterStamps, AStateWrittenDirectlyBetweenLettersIsSeenByTheNextLetter) {
  struct Change {
    const char* what;
    void (*apply)();
  };
  const Change changes[] = {
      {"colour", [] { machine::machine.gfx.color = 4; }},
      {"line thickness", [] { machine::machine.gfx.thickness = 1; }},
      {"line pattern",
       [] {
         machine::machine.gfx.line_style = bgi::USERBIT_LINE;
         machine::machine.gfx.line_pattern = 0xA5A5;
       }},
      {"text size", [] { machine::machine.gfx.char_size = 2; }},
      {"text justification", [] { machine::machine.gfx.vert = bgi::BOTTOM_TEXT; }},
      {"a multiple of the magnification", [] { g.C3CharSize = 4; }},
      {"the magnification", [] { g.CharSize = 2; }},
      {"viewport origin", [] { machine::machine.gfx.vp_left = 150; }},
      {"viewport clip", [] { machine::machine.gfx.vp_right = 215; }},
      {"viewport off the screen",
       [] {
         machine::machine.gfx.vp_left = -40;
         machine::machine.gfx.vp_right = 700;
       }},
      {"viewport clip off",
       [] {
         machine::machine.gfx.vp_clip = 0;
         machine::machine.gfx.vp_right = 215;
       }},
  };
  const Pixels background = Background();
  const uint8_t marked = 0x8C;  // a letter with a mark of strokes
  const Place at{200, 200};
  for (const Way& way : Ways()) {
    const PutWay put_way(way);
    for (const Change& change : changes) {
      SCOPED_TRACE(change.what);
      FreshScreen(3, true, 0, 9);
      bgi::setviewport(0, 0, 639, 479, 1);
      const State start = g;
      const machine::GraphicsState start_gfx = machine::machine.gfx;
      auto second_letter = [&](bool stamps) {
        g = start;
        machine::machine.gfx = start_gfx;
        UseLetterStamps(stamps);
        Load(background);
        PutAt(marked, at);  // the first letter, under the state before the change
        Load(background);
        change.apply();
        PutAt(marked, at);
        return std::pair{Snapshot(), machine::machine.gfx};
      };
      const auto drawn = second_letter(false);
      const auto stamped = second_letter(true);
      EXPECT_TRUE(stamped.first == drawn.first);
      EXPECT_TRUE(stamped.second == drawn.second);
      ASSERT_NE(Snapshot(), background);  // the letter shows somewhere
    }
  }
  UseLetterStamps(true);
}

}  // namespace
}  // namespace sys
