#include "MazeLayout.h"

#include <stdexcept>

namespace assetgen {

MazeSpec MazeSpec::fromJson(const json& maze) {
    MazeSpec m;
    auto centre = pair(maze.at("centre"));
    auto origin = pair(maze.at("origin"));
    m.centreX = centre[0];
    m.centreY = centre[1];
    m.originX = origin[0];
    m.originY = origin[1];
    m.pitch = maze.at("pitch").get<double>();
    m.wall = maze.at("wall").get<double>();
    m.rows = maze.at("rows").get<std::vector<std::string>>();
    if (m.rows.empty() || m.rows.size() % 2 == 0)
        throw std::runtime_error("maze needs an odd number of rows");
    for (const auto& r : m.rows)
        if (r.size() != m.rows[0].size() || r.size() % 2 == 0)
            throw std::runtime_error("maze rows must share one odd length");
    for (const json& e : maze.value("extra_walls", json::array()))
        m.extra.push_back(
            {e.at(0).get<double>(), e.at(1).get<double>(), e.at(2).get<double>(), e.at(3).get<double>()});
    return m;
}

namespace {

// Extent along one axis of grid index i: even indices are walls, odd ones the corridors between them.
void span(double origin, double pitch, double wall, int i, double& lo, double& hi) {
    if (i % 2 == 0) {
        double line = origin + pitch * (i / 2);
        lo = line - wall / 2;
        hi = line + wall / 2;
    } else {
        lo = origin + pitch * ((i - 1) / 2) + wall / 2;
        hi = origin + pitch * ((i + 1) / 2) - wall / 2;
    }
}

// Calls emit(first, last) for every run of two or more solid places along a line of n places.
template <class Solid, class Emit>
void runs(int n, Solid solid, Emit emit) {
    for (int i = 0; i < n;) {
        if (!solid(i)) {
            ++i;
            continue;
        }
        int e = i;
        while (e + 1 < n && solid(e + 1)) ++e;
        if (e > i) emit(i, e);
        i = e + 1;
    }
}

}  // namespace

std::vector<WallRect> MazeSpec::walls() const {
    const int rowsN = static_cast<int>(rows.size());
    const int colsN = static_cast<int>(rows[0].size());
    auto solid = [&](int r, int c) { return rows[r][c] == '#' || rows[r][c] == 'X'; };
    auto yIndex = [&](int r) { return rowsN - 1 - r; };  // rows are listed top first
    std::vector<std::vector<bool>> covered(rowsN, std::vector<bool>(colsN, false));
    std::vector<WallRect> out;
    auto rect = [&](int r0, int c0, int r1, int c1) {  // inclusive, r0 <= r1 (top to bottom)
        double x0, x1, y0, y1, lo, hi;
        span(originX, pitch, wall, c0, x0, hi);
        span(originX, pitch, wall, c1, lo, x1);
        span(originY, pitch, wall, yIndex(r1), y0, hi);
        span(originY, pitch, wall, yIndex(r0), lo, y1);
        out.push_back({x0, y0, x1, y1});
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) covered[r][c] = true;
    };
    // Horizontal runs along the wall lines, then vertical ones down the wall columns.
    for (int r = 0; r < rowsN; r += 2)
        runs(
            colsN, [&](int c) { return solid(r, c); }, [&](int a, int b) { rect(r, a, r, b); });
    for (int c = 0; c < colsN; c += 2)
        runs(
            rowsN, [&](int r) { return solid(r, c); }, [&](int a, int b) { rect(a, c, b, c); });
    // Whatever is left: blocked cells and lone pieces.
    for (int r = 0; r < rowsN; ++r)
        for (int c = 0; c < colsN; ++c)
            if (solid(r, c) && !covered[r][c]) rect(r, c, r, c);
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

}  // namespace assetgen
