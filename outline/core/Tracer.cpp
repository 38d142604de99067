/*
 * Traces the outer boundary of a thresholded object on a grid, starting from a pressed point whose
 * y and whose recorded trial points are flipped against grid rows (row = H - y). TraceOutline
 * walks left along the press row to the nearest object run, moves to its left end, and follows the
 * boundary with an eight-direction chain code, recording each reached point. Specks of ten steps
 * or fewer are dropped and the search goes on to their left. A closed chain is reversed when
 * IsClockwiseChain disagrees with the setting; an open one is reversed only for the clockwise
 * setting.
 */
#include "outline/core/Tracer.h"

#include <cstdio>

#include "model/ChainCode.h"
#include "model/Checked.h"

namespace {

// Direction d steps by (StepDx[d], StepDy[d]): d = 0 is +x and each next index turns one eighth
// toward +y, so d + 4 is always the opposite step.
constexpr int StepDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int StepDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// Maps -8..15 to 0..7, e.g. -1 to 7 and 8 to 0; callers stay at most two steps outside 0..7.
int Wrap8(int d) {
  if (d < 0) d += 8;
  return d % 8;
}

void Pump(const TTraceSettings& s) {
  if (s.ProcessMessages) s.ProcessMessages();
}

void ShowStatus(const TTraceSettings& s, const std::string& text) {
  if (s.Status) s.Status(text);
}

// fmt must take one number; snprintf cuts text past 63 characters.
std::string WithCount(const char* fmt, unsigned n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, n);
  return buf;
}

}  // namespace

std::string ClockwiseOptionText(bool clockwise) {
  return clockwise ? "Outline contours will be traced clockwise."
                   : "Outline contours will be traced counter clockwise.";
}

// Outside the grid counts as background. Dark objects are values at or below Threshold, light ones
// values above it: with Threshold 100 a value of 100 is dark object but light background.
bool IsObjectPixel(const TObjectTest& test, int x, int y) {
  const TThresholdGrid& g = *test.Grid;
  if (x < 0 || y < 0 || x >= g.GridWidth() || y >= g.GridHeight()) return false;
  const std::int32_t v = g.At(y, x);
  return test.Dark ? v <= test.Threshold : v > test.Threshold;
}

// On top of IsObjectPixel's grid bounds, a neighbour in row 0 or column 0 is never taken, so the
// trace never steps onto them.
bool IsObjectNeighbour(const TObjectTest& test, int d, int x, int y) {
  d = Wrap8(d);
  const int nx = x + StepDx[d];
  const int ny = y + StepDy[d];
  const TThresholdGrid& g = *test.Grid;
  if (nx < 1 || nx > g.GridWidth() || ny < 1 || ny > g.GridHeight()) return false;
  return IsObjectPixel(test, nx, ny);
}

// Inverse of StepDx/StepDy: (dx, dy) = (-1, 1) reads Table[2][0] = 3. A zero or longer step
// throws.
int ChainDirection(int dx, int dy) {
  static constexpr int Table[3][3] = {{5, 6, 7}, {4, -1, 0}, {3, 2, 1}};
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx == 0 && dy == 0))
    ThrowRangeError("ChainDirection: not a unit step");
  return Table[dy + 1][dx + 1];
}

// Replays the chain from its start and sums, over every edge including the one back to the start,
// dx times the edge's mean y above the lowest y (a trapezoid area sum). E.g.
// (0,0)→(0,1)→(1,1)→(1,0)→(0,0) gets 1 from the top edge only, so s = 1 > 0, clockwise with y
// pointing up.
bool IsClockwiseChain(const TOutline& outline) {
  const std::uint32_t n = outline.n();
  std::vector<Ticoords> p;
  p.reserve(n + 1);
  int x = outline.x1();
  int y = outline.y1();
  p.push_back({x, y});
  int ymin = y;
  for (std::uint32_t i = 1; i <= n; ++i) {
    ChainStep(outline.geti(i), x, y);
    p.push_back({x, y});
    if (y < ymin) ymin = y;
  }
  double s = 0;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const Ticoords& a = p[k];
    const Ticoords& b = p[(k + 1) % p.size()];
    s += double(b.x - a.x) * ((double(b.y) + double(a.y)) / 2.0 - ymin);
  }
  return s > 0;
}

// Takes the steps last to first, each turned by four: 0,2 becomes 6,4. The start point is kept, so
// the result retraces the same path only for a chain that ends where it began.
std::unique_ptr<TOutline> ReverseChain(const TOutline& outline, bool clockwise) {
  const std::uint32_t n = outline.n();
  auto r = std::make_unique<TOutline>(n, outline.x1(), outline.y1(), OutlineChain, outline.xBar(),
                                      outline.yBar());
  r->SetClockwise(clockwise);
  for (std::uint32_t i = 1; i <= n; ++i)
    r->add(static_cast<std::uint8_t>((outline.geti(n + 1 - i) + 4) % 8));
  return r;
}

TTraceResult TraceOutline(const TThresholdGrid& grid, int xMouse, int yMouse,
                          const TTraceSettings& settings) {
  TTraceResult res;
  const TObjectTest test{&grid, settings.Threshold, settings.Dark};
  const int H = grid.GridHeight();

  // x is capped at GridWidth, one past the last column; that first test fails and the search moves
  // left.
  int x = xMouse < grid.GridWidth() ? xMouse : grid.GridWidth();
  // Rows above the grid hold no object; clamping keeps far-off presses from overflowing.
  const long long yy = static_cast<long long>(H) - yMouse;
  int y = yy < 0 ? 0 : (yy > H ? H : static_cast<int>(yy));

  for (;;) {
    ShowStatus(settings, " Searching ...");
    // Stops at x = 1 at the latest; the test below then decides whether any object was found.
    while (x > 1 && !IsObjectPixel(test, x, y)) {
      if (x % 50 == 0) Pump(settings);
      --x;
    }
    if (!IsObjectPixel(test, x, y)) break;
    // Reaches the leftmost pixel of the run, so the trace starts on its left boundary.
    while (x > 0 && IsObjectPixel(test, x - 1, y)) {
      if (x % 50 == 0) Pump(settings);
      --x;
    }
    if (x == 0 || y == 0) break;  // touches the left edge, or a start that cannot close

    const int x0 = x;
    const int y0 = y;
    res.TrialPoints.assign(1, Ticoords{x0, H - y0});
    ShowStatus(settings, " Outlining ...");
    res.Outline = std::make_unique<TOutline>(TraceCapacity, x0, y0, OutlineChain, 0, 0);
    res.Outline->SetClockwise(settings.Clockwise);
    TOutline& out = *res.Outline;

    // d = 6 is the -y step; the next step is searched around d.
    int d = 6;
    bool first = true;
    bool stuck = false;
    // Ends on returning to the start after at least one step, or at TraceCapacity steps.
    while ((first || x != x0 || y != y0) && out.n() < TraceCapacity) {
      const int xp = x;
      const int yp = y;
      bool moved = false;
      // After a diagonal step the sharp turn outward (d - 2) comes first: without it a cell
      // that juts out of the boundary there would be cut off the outline.
      if (d % 2 == 1 && IsObjectNeighbour(test, d - 2, x, y)) {
        const int k = Wrap8(d - 2);
        x += StepDx[k];
        y += StepDy[k];
        moved = true;
      }
      for (int t = 0; t < 3 && !moved; ++t) {
        for (int dd = d - 1; dd <= d + 1; ++dd) {
          if (IsObjectNeighbour(test, dd, x, y)) {
            const int k = Wrap8(dd);
            x += StepDx[k];
            y += StepDy[k];
            moved = true;
            break;
          }
        }
        // Turning d by two widens the search; after three turns without a move the trace is stuck.
        if (!moved) d = (d + 2) % 8;
      }
      if (!moved) {
        stuck = true;
        break;
      }
      first = false;
      // The next search is centred on the step just taken.
      d = ChainDirection(x - xp, y - yp);
      out.add(static_cast<std::uint8_t>(d));
      res.TrialPoints.push_back({x, H - y});
      if (out.n() % 100 == 0) Pump(settings);
    }
    // A stuck trace keeps its partial outline in res without setting HasDisplay or Closed.
    if (stuck) break;

    if (out.n() <= 10) {
      // A speck: skip it and search on to its left along the same row.
      res.Outline.reset();
      res.TrialPoints.clear();
      x = x0 - 1;
      y = y0;
      continue;
    }
    // An open chain here means the walk hit TraceCapacity.
    res.Closed = (x == x0 && y == y0);
    res.CutOff = !res.Closed;
    if (res.Closed) {
      if (IsClockwiseChain(out) != settings.Clockwise)
        res.Outline = ReverseChain(out, settings.Clockwise);
    } else if (settings.Clockwise) {
      // An open chain cannot keep its start when reversed, so the copy begins at the end point
      // reached.
      auto rev = std::make_unique<TOutline>(out.n(), x, y, OutlineChain, 0, 0);
      rev->SetClockwise(true);
      for (std::uint32_t i = 1; i <= out.n(); ++i)
        rev->add(static_cast<std::uint8_t>((out.geti(out.n() + 1 - i) + 4) % 8));
      res.Outline = std::move(rev);
    }
    res.HasDisplay = true;
    break;
  }

  if (res.Outline) {
    const unsigned n = res.Outline->n();
    // A count equal to TraceCapacity means the walk stopped at the cap.
    res.StatusText = n == TraceCapacity ? WithCount(" outline cutoff at %d", n)
                                        : WithCount(" outline = %d points", n);
  } else {
    res.TrialPoints.clear();
    res.StatusText = " no outline!";
  }
  return res;
}
