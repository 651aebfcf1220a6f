// wheelopt: computes the four shipped wheel files.
//
// A wheel L(v, k, t, m) is a list of k-subsets (tickets) of v numbers such that every t-subset of
// the numbers meets some ticket in at least m numbers (for t == m: a covering design). For each
// wheel the menus can offer, the tool builds a start (known construction, or a greedy),
// drops redundant tickets, then shrinks it one ticket at a time with simulated annealing over the
// uncovered t-subsets until its budget is spent.
//
// Every job has its own fixed seed and a budget counted in work (rank look-ups), not seconds, so a
// run gives the same files on any machine and with any thread count. An optional wall-clock cap
// per job exists for quick experiments; when it cuts a job short the summary says so (and the run
// is no longer reproducible).

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <numeric>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Mask = uint32_t;

uint64_t gBinom[33][33];

void initBinom() {
  for (int n = 0; n <= 32; ++n) {
    gBinom[n][0] = 1;
    for (int r = 1; r <= n; ++r) gBinom[n][r] = gBinom[n - 1][r - 1] + gBinom[n - 1][r];
  }
}

// Colex rank of a set: the sum of C(p_i, i) over its elements p_1 < p_2 < ... (i from 1).
// Looked up a byte at a time: gByteRank[b][c][x] is the part of the sum for the elements in byte
// b (pattern x) when c elements lie below that byte.
uint32_t gByteRank[4][9][256];

void initByteRank() {
  for (int b = 0; b < 4; ++b)
    for (int c = 0; c <= 8; ++c)
      for (int x = 0; x < 256; ++x) {
        uint64_t r = 0;
        int i = c;
        for (int j = 0; j < 8; ++j)
          if (x & (1 << j)) r += gBinom[8 * b + j][++i];
        gByteRank[b][c][x] = static_cast<uint32_t>(r);
      }
}

inline uint32_t rankOf(Mask s) {
  const uint32_t x0 = s & 0xFF, x1 = (s >> 8) & 0xFF, x2 = (s >> 16) & 0xFF, x3 = s >> 24;
  const int c1 = __builtin_popcount(x0);
  const int c2 = c1 + __builtin_popcount(x1);
  const int c3 = c2 + __builtin_popcount(x2);
  // Sets here have at most 8 elements, so every count stays within the table.
  return gByteRank[0][0][x0] + gByteRank[1][c1][x1] + gByteRank[2][c2][x2] + gByteRank[3][c3][x3];
}

// Index patterns of every r-subset of {0..n-1}, for small r; filled once before the threads start.
constexpr int kMaxPatternR = 4;
std::vector<uint32_t> gPatterns[33][kMaxPatternR + 1];

void initPatterns() {
  for (int n = 0; n <= 32; ++n)
    for (int r = 0; r <= kMaxPatternR && r <= n; ++r) {
      if (n == 32 && r > 0) continue;
      auto& out = gPatterns[n][r];
      if (r == 0) {
        out.push_back(0);
        continue;
      }
      for (uint64_t x = (1ull << r) - 1; x < (1ull << n);) {
        out.push_back(static_cast<uint32_t>(x));
        const uint64_t c = x & (~x + 1), y = x + c;
        x = (((y ^ x) >> 2) / c) | y;
      }
    }
}

// Writes every r-element subset of `from` into `out` (cleared first).
void subsetsOf(Mask from, int r, std::vector<Mask>& out) {
  out.clear();
  int el[32];
  int n = 0;
  for (Mask s = from; s; s &= s - 1) el[n++] = __builtin_ctz(s);
  if (r < 0 || r > n) return;
  if (r == 0) {
    out.push_back(0);
    return;
  }
  if (r <= kMaxPatternR && n < 32) {
    const auto& pats = gPatterns[n][r];
    out.resize(pats.size());
    Mask* o = out.data();
    for (uint32_t p : pats) {
      Mask m = 0;
      for (; p; p &= p - 1) m |= 1u << el[__builtin_ctz(p)];
      *o++ = m;
    }
    return;
  }
  int idx[32];
  for (int i = 0; i < r; ++i) idx[i] = i;
  for (;;) {
    Mask m = 0;
    for (int i = 0; i < r; ++i) m |= 1u << el[idx[i]];
    out.push_back(m);
    int i = r - 1;
    while (i >= 0 && idx[i] == n - r + i) --i;
    if (i < 0) break;
    ++idx[i];
    for (int j = i + 1; j < r; ++j) idx[j] = idx[j - 1] + 1;
  }
}

struct Rng {
  uint64_t s[4];
  explicit Rng(uint64_t seed) {
    for (auto& w : s) {  // splitmix64 fill
      seed += 0x9E3779B97F4A7C15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      w = z ^ (z >> 31);
    }
  }
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t next() {
    const uint64_t result = rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
  }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(((next() >> 32) * n) >> 32); }
  double unit() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
};

// Picks `r` random elements of `from`.
Mask randomSubset(Rng& rng, Mask from, int r) {
  int el[32];
  int n = 0;
  for (Mask s = from; s; s &= s - 1) el[n++] = __builtin_ctz(s);
  Mask out = 0;
  for (int i = 0; i < r && i < n; ++i) {
    const int j = i + static_cast<int>(rng.below(static_cast<uint32_t>(n - i)));
    std::swap(el[i], el[j]);
    out |= 1u << el[i];
  }
  return out;
}

int randomElement(Rng& rng, Mask from) {
  return __builtin_ctz(randomSubset(rng, from, 1));
}

struct Design {
  int v, k, t, m;  // every t-subset of v numbers meets some k-ticket in at least m numbers
  bool operator<(const Design& o) const {
    return std::tie(v, k, t, m) < std::tie(o.v, o.k, o.t, o.m);
  }
  std::string key() const {
    char buf[64];
    if (t == m)
      std::snprintf(buf, sizeof buf, "C(%d,%d,%d)", v, k, t);
    else
      std::snprintf(buf, sizeof buf, "L(%d,%d,%d,%d)", v, k, t, m);
    return buf;
  }
};

// Schönheim bound for coverings; for other guarantees a counting bound (and the union bound when
// one common number suffices).
uint64_t lowerBound(const Design& d) {
  if (d.m <= 0) return 1;
  if (d.t == d.m) {
    uint64_t b = 1;
    for (int i = d.t - 1; i >= 0; --i) {
      // ceil((v-i)/(k-i) * b)
      const uint64_t num = static_cast<uint64_t>(d.v - i) * b;
      const uint64_t den = static_cast<uint64_t>(d.k - i);
      b = (num + den - 1) / den;
    }
    return b;
  }
  uint64_t per = 0;
  for (int j = d.m; j <= std::min(d.k, d.t); ++j) per += gBinom[d.k][j] * gBinom[d.v - d.k][d.t - j];
  uint64_t b = (gBinom[d.v][d.t] + per - 1) / per;
  if (d.m == 1) b = std::max<uint64_t>(b, (d.v - d.t + 1 + d.k - 1) / d.k);
  return std::max<uint64_t>(b, 1);
}

// ---------------------------------------------------------------------------------------------
// Known constructions that local search does not find.

// The projective plane of order 4: the 21 translates of a perfect difference set modulo 21.
std::vector<Mask> projectivePlane4() {
  const int base[5] = {0, 1, 4, 14, 16};
  std::vector<Mask> out;
  for (int s = 0; s < 21; ++s) {
    Mask m = 0;
    for (int b : base) m |= 1u << ((b + s) % 21);
    out.push_back(m);
  }
  return out;
}

// The affine plane of order 5: points (x, y) of Z5 x Z5, lines y = ax + c and x = c.
std::vector<Mask> affinePlane5() {
  std::vector<Mask> out;
  for (int a = 0; a < 5; ++a)
    for (int c = 0; c < 5; ++c) {
      Mask m = 0;
      for (int x = 0; x < 5; ++x) m |= 1u << (x * 5 + (a * x + c) % 5);
      out.push_back(m);
    }
  for (int c = 0; c < 5; ++c) {
    Mask m = 0;
    for (int y = 0; y < 5; ++y) m |= 1u << (c * 5 + y);
    out.push_back(m);
  }
  return out;
}

// The 5-(12,6,1) design: orbit of {inf,1,3,4,5,9} under PSL(2,11) acting on the projective line
// (point 11 is infinity).
std::vector<Mask> steiner5612() {
  const int inf = 11;
  auto apply = [&](int a, int b, int c, int d, int x) -> int {  // x -> (ax+b)/(cx+d) mod 11
    auto inv = [](int y) {
      for (int z = 1; z < 11; ++z)
        if (y * z % 11 == 1) return z;
      return 0;
    };
    if (x == inf) return c == 0 ? inf : (a * inv(c)) % 11;
    const int den = ((c * x + d) % 11 + 11) % 11;
    const int num = ((a * x + b) % 11 + 11) % 11;
    if (den == 0) return inf;
    return num * inv(den) % 11;
  };
  const int base[6] = {inf, 1, 3, 4, 5, 9};
  std::vector<Mask> out;
  for (int a = 0; a < 11; ++a)
    for (int b = 0; b < 11; ++b)
      for (int c = 0; c < 11; ++c)
        for (int d = 0; d < 11; ++d) {
          if (((a * d - b * c) % 11 + 11) % 11 != 1) continue;
          Mask m = 0;
          for (int x : base) m |= 1u << apply(a, b, c, d, x);
          if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
        }
  return out;
}

// The 4-(11,5,1) design: the blocks of the 5-(12,6,1) design through infinity, infinity removed.
std::vector<Mask> steiner4511() {
  std::vector<Mask> out;
  for (Mask m : steiner5612())
    if (m & (1u << 11)) out.push_back(m & ~(1u << 11));
  return out;
}

// 17 numbers 中3保3 in 68 tickets, the Schönheim bound: kept from an earlier run of this search
// that reached it (later settings of the search stop at 79-80).
std::vector<Mask> covering17_5_3() {
  static const int rows[68][5] = {
      {0,1,2,5,12}, {0,1,3,7,15}, {0,1,4,6,8}, {0,1,9,10,11}, {0,1,13,14,16}, {0,2,3,4,10}, {0,2,6,7,16}, {0,2,8,9,14},
      {0,2,11,13,15}, {0,3,5,8,13}, {0,3,6,11,14}, {0,3,9,12,16}, {0,4,5,11,16}, {0,4,7,9,13}, {0,4,12,14,15}, {0,5,6,9,15},
      {0,5,7,10,14}, {0,6,10,12,13}, {0,7,8,11,12}, {0,8,10,15,16}, {1,2,3,8,16}, {1,2,4,7,11}, {1,2,6,9,13}, {1,2,10,14,15},
      {1,3,4,9,14}, {1,3,5,6,10}, {1,3,11,12,13}, {1,4,5,13,15}, {1,4,10,12,16}, {1,5,7,9,16}, {1,5,8,11,14}, {1,6,7,12,14},
      {1,6,11,15,16}, {1,7,8,10,13}, {1,8,9,12,15}, {2,3,5,9,11}, {2,3,6,12,15}, {2,3,7,13,14}, {2,4,5,6,14}, {2,4,8,12,13},
      {2,4,9,15,16}, {2,5,7,8,15}, {2,5,10,13,16}, {2,6,8,10,11}, {2,7,9,10,12}, {2,11,12,14,16}, {3,4,5,7,12}, {3,4,6,13,16},
      {3,4,8,11,15}, {3,5,14,15,16}, {3,6,7,8,9}, {3,7,10,11,16}, {3,8,10,12,14}, {3,9,10,13,15}, {4,5,8,9,10}, {4,6,7,10,15},
      {4,6,9,11,12}, {4,7,8,14,16}, {4,10,11,13,14}, {5,6,7,11,13}, {5,6,8,12,16}, {5,9,12,13,14}, {5,10,11,12,15}, {6,8,13,14,15},
      {6,9,10,14,16}, {7,9,11,14,15}, {7,12,13,15,16}, {8,9,11,13,16},
  };
  std::vector<Mask> out;
  for (const auto& r : rows) {
    Mask m = 0;
    for (int x : r) m |= 1u << x;
    out.push_back(m);
  }
  return out;
}

std::vector<Mask> knownConstruction(const Design& d) {
  if (d.v == 17 && d.k == 5 && d.t == 3 && d.m == 3) return covering17_5_3();
  if (d.v == 21 && d.k == 5 && d.t == 2 && d.m == 2) return projectivePlane4();
  if (d.v == 25 && d.k == 5 && d.t == 2 && d.m == 2) return affinePlane5();
  if (d.v == 12 && d.k == 6 && d.t == 5 && d.m == 5) return steiner5612();
  if (d.v == 11 && d.k == 5 && d.t == 4 && d.m == 4) return steiner4511();
  return {};
}

// ---------------------------------------------------------------------------------------------
// Groups acting on the numbers. A design invariant under a group is a union of whole orbits of
// tickets, so a search over one ticket per orbit (a base ticket) covers the t-subsets orbit by
// orbit: the t-subsets of one orbit are all covered or all uncovered together.

using Perm = std::array<uint8_t, 32>;

Mask applyPerm(const Perm& p, Mask s) {
  Mask out = 0;
  for (; s; s &= s - 1) out |= 1u << p[__builtin_ctz(s)];
  return out;
}

struct GroupSpec {
  std::string name;
  int v = 0;                // numbers the group acts on
  std::vector<Perm> gens;
};

struct Group {
  std::string name;
  std::vector<Perm> elems, inverses;  // elems[0] is the identity
};

// Every element the generators make (the groups used here have at most a few thousand).
Group closeGroup(const GroupSpec& spec) {
  Group g;
  g.name = spec.name;
  Perm id{};
  for (int i = 0; i < 32; ++i) id[i] = static_cast<uint8_t>(i);
  std::map<Perm, size_t> seen;
  g.elems.push_back(id);
  seen[id] = 0;
  for (size_t i = 0; i < g.elems.size() && g.elems.size() <= 16384; ++i)
    for (const Perm& gen : spec.gens) {
      Perm q = id;
      for (int x = 0; x < spec.v; ++x) q[x] = gen[g.elems[i][x]];
      if (seen.emplace(q, g.elems.size()).second) g.elems.push_back(q);
    }
  for (const Perm& p : g.elems) {
    Perm inv = id;
    for (int x = 0; x < spec.v; ++x) inv[p[x]] = static_cast<uint8_t>(x);
    g.inverses.push_back(inv);
  }
  return g;
}

bool isPrime(int n) {
  if (n < 2) return false;
  for (int d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

// The groups tried for v numbers: Z_v, Z_(v-1) fixing one number, then two or three cycles of one
// length (one number fixed or none), and for a prime p = v or v - 1 the maps x -> ax + b with a of
// order 2 or 3 (the rest fixed).
std::vector<GroupSpec> groupsFor(int v) {
  std::vector<GroupSpec> out;
  Perm id{};
  for (int i = 0; i < 32; ++i) id[i] = static_cast<uint8_t>(i);
  auto cycles = [&](int len, int count) {
    Perm p = id;
    for (int c = 0; c < count; ++c)
      for (int i = 0; i < len; ++i) p[c * len + i] = static_cast<uint8_t>(c * len + (i + 1) % len);
    return p;
  };
  for (int fixed = 0; fixed <= 1; ++fixed) {
    const int n = v - fixed;
    if (n < 5) continue;
    out.push_back({"Z" + std::to_string(n) + (fixed ? "+" + std::to_string(fixed) : ""), v, {cycles(n, 1)}});
  }
  for (int count = 2; count <= 3; ++count)
    for (int fixed = 0; fixed <= 1; ++fixed) {
      const int n = v - fixed;
      if (n % count || n / count < 5) continue;
      out.push_back({std::to_string(count) + "xZ" + std::to_string(n / count) + (fixed ? "+1" : ""), v, {cycles(n / count, count)}});
    }
  for (int fixed = 0; fixed <= 1; ++fixed) {
    const int p = v - fixed;
    if (!isPrime(p) || p < 7) continue;
    for (int order = 2; order <= 3; ++order) {
      if ((p - 1) % order) continue;
      int w = 0;  // an element of exact order `order` mod p
      for (int a = 2; a < p && !w; ++a) {
        int x = 1, o = 0;
        do {
          x = x * a % p;
          ++o;
        } while (x != 1);
        if (o == order) w = a;
      }
      Perm mul = id;
      for (int x = 0; x < p; ++x) mul[x] = static_cast<uint8_t>(x * w % p);
      out.push_back({"AGL" + std::to_string(order) + "(" + std::to_string(p) + ")" + (fixed ? "+1" : ""), v, {cycles(p, 1), mul}});
    }
  }
  return out;
}

// Larger groups: the affine maps x -> ax + b mod n with a in a subgroup of the units (of order 4
// or more when n is prime; n = v, v - 1 or v - 2, the rest fixed); the affine maps of a finite
// field acting alike on several copies of it; and PSL(2,q) on the projective line (q prime,
// q + 1 = v or v - 1): x -> x + 1, x -> w^2 x, x -> -1/x, infinity being number q.
std::vector<GroupSpec> largeGroupsFor(int v) {
  std::vector<GroupSpec> out;
  Perm id{};
  for (int i = 0; i < 32; ++i) id[i] = static_cast<uint8_t>(i);
  for (int fixed = 0; fixed <= 2; ++fixed) {
    const int n = v - fixed;
    if (n < 7) continue;
    Perm shift = id;
    for (int x = 0; x < n; ++x) shift[x] = static_cast<uint8_t>((x + 1) % n);
    std::vector<std::vector<int>> seen;  // each subgroup of units once, as its sorted elements
    for (int a = 2; a < n; ++a) {
      if (std::gcd(a, n) != 1) continue;
      std::vector<int> sub{1};
      for (int x = a; x != 1; x = x * a % n) sub.push_back(x);
      std::sort(sub.begin(), sub.end());
      if (sub.size() < 2 || std::find(seen.begin(), seen.end(), sub) != seen.end()) continue;
      seen.push_back(sub);
      if (sub.size() < 4 && isPrime(n) && fixed < 2) continue;  // orders 2 and 3: the catalogue above
      Perm mul = id;
      for (int x = 0; x < n; ++x) mul[x] = static_cast<uint8_t>(x * a % n);
      out.push_back({"AZ" + std::to_string(n) + "x" + std::to_string(sub.size()) + "(" + std::to_string(a) + ")" +
                         (fixed ? "+" + std::to_string(fixed) : ""),
                     v, {shift, mul}});
    }
  }
  // c copies of the field of q elements (q a prime power), one affine map acting on every copy
  // alike: x -> ax + b with b in the field and a in the subgroup of order d of its units, the
  // rest fixed.
  for (int q : {4, 8, 9, 16, 25, 27, 5, 7, 11, 13}) {
    for (int copies = 1; copies * q <= v; ++copies) {
      const int fixed = v - copies * q;
      if (fixed > 4 || (copies == 1 && isPrime(q))) continue;  // one copy of a prime: Z_q above
      int p = 2;
      while (q % p) ++p;
      int e = 0;
      for (int x = q; x > 1; x /= p) ++e;
      // Elements as base-p digit vectors; multiplication modulo the first monic polynomial of
      // degree e that makes the units cyclic.
      auto add = [&](int x, int y) {
        int r = 0;
        for (int pw = 1; pw < q; pw *= p) r += ((x / pw % p + y / pw % p) % p) * pw;
        return r;
      };
      std::vector<int> mul;
      int gen = 0;
      for (int poly = 0; poly < q && !gen; ++poly) {  // the poly's lower coefficients
        mul.assign(q * q, 0);
        for (int x = 0; x < q; ++x)
          for (int y = 0; y < q; ++y) {
            std::vector<int> cx(e), cy(e), prod(2 * e, 0);
            for (int i = 0, a = x, b = y; i < e; ++i, a /= p, b /= p) cx[i] = a % p, cy[i] = b % p;
            for (int i = 0; i < e; ++i)
              for (int j = 0; j < e; ++j) prod[i + j] = (prod[i + j] + cx[i] * cy[j]) % p;
            for (int k = 2 * e - 1; k >= e; --k) {  // x^e = -(lower coefficients)
              const int c = prod[k];
              prod[k] = 0;
              for (int i = 0, pc = poly; i < e; ++i, pc /= p) prod[k - e + i] = ((prod[k - e + i] - c * (pc % p)) % p + p) % p;
            }
            int r = 0;
            for (int i = e - 1; i >= 0; --i) r = r * p + prod[i];
            mul[x * q + y] = r;
          }
        for (int a = 2; a < q && !gen; ++a) {
          int x = a, o = 1;
          while (x != 1 && o < q) x = mul[x * q + a], ++o;
          if (x == 1 && o == q - 1) gen = a;
        }
      }
      if (!gen) continue;
      for (int dOrder = 1; dOrder <= q - 1; ++dOrder) {
        if ((q - 1) % dOrder) continue;
        int a = 1;  // generator of the subgroup of order dOrder
        for (int i = 0; i < (q - 1) / dOrder; ++i) a = mul[a * q + gen];
        std::vector<Perm> gens;
        for (int pw = 1; pw < q; pw *= p) {
          Perm tr = id;
          for (int c = 0; c < copies; ++c)
            for (int x = 0; x < q; ++x) tr[c * q + x] = static_cast<uint8_t>(c * q + add(x, pw));
          gens.push_back(tr);
        }
        if (dOrder > 1) {
          Perm m = id;
          for (int c = 0; c < copies; ++c)
            for (int x = 0; x < q; ++x) m[c * q + x] = static_cast<uint8_t>(c * q + mul[x * q + a]);
          gens.push_back(m);
        }
        out.push_back({std::to_string(copies) + "xF" + std::to_string(q) + ":" + std::to_string(dOrder) +
                           (fixed ? "+" + std::to_string(fixed) : ""),
                       v, gens});
      }
    }
  }
  for (int fixed = 0; fixed <= 1; ++fixed) {
    const int q = v - 1 - fixed;
    if (!isPrime(q) || q < 5) continue;
    int w = 0;  // a primitive root mod q
    for (int a = 2; a < q && !w; ++a) {
      int x = a, o = 1;
      while (x != 1) x = x * a % q, ++o;
      if (o == q - 1) w = a;
    }
    Perm shift = id, sq = id, neg = id;
    for (int x = 0; x < q; ++x) {
      shift[x] = static_cast<uint8_t>((x + 1) % q);
      sq[x] = static_cast<uint8_t>(x * w % q * w % q);
      int inv = 0;
      for (int y = 1; y < q; ++y)
        if (x * y % q == 1) inv = y;
      neg[x] = static_cast<uint8_t>(x == 0 ? q : (q - inv) % q);
    }
    neg[q] = 0;
    out.push_back({"PSL2(" + std::to_string(q) + ")" + (fixed ? "+1" : ""), v, {shift, sq, neg}});
  }
  return out;
}

// Classes of the t-subsets of v numbers under a group: the class of every colex rank, and one
// member of each class.
struct Orbits {
  Group group;
  std::vector<uint32_t> classOf;
  std::vector<Mask> reps;
};

Orbits orbitsOf(const GroupSpec& spec, int t) {
  Orbits o;
  o.group = closeGroup(spec);
  const Mask full = spec.v >= 32 ? ~0u : ((1u << spec.v) - 1);
  std::vector<Mask> all;
  subsetsOf(full, t, all);
  const uint32_t none = UINT32_MAX;
  o.classOf.assign(all.size(), none);
  for (Mask s : all) {
    if (o.classOf[rankOf(s)] != none) continue;
    const uint32_t id = static_cast<uint32_t>(o.reps.size());
    o.reps.push_back(s);
    for (const Perm& p : o.group.elems) o.classOf[rankOf(applyPerm(p, s))] = id;
  }
  return o;
}

// True when every t-subset of the numbers meets some ticket in at least m numbers: checked set by
// set, independently of the search's counts.
bool provesGuarantee(const Design& d, const std::vector<Mask>& tickets) {
  if (d.m <= 0) return !tickets.empty();
  std::vector<Mask> all;
  subsetsOf(d.v >= 32 ? ~0u : ((1u << d.v) - 1), d.t, all);
  for (Mask A : all) {
    bool ok = false;
    for (Mask T : tickets)
      if (__builtin_popcount(T & A) >= d.m) {
        ok = true;
        break;
      }
    if (!ok) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Search state: the tickets, how often each t-subset is covered, and the list of uncovered ones.

constexpr uint64_t kLongestCycle = 500000;  // the annealing's longest cooling cycle, in moves

class Search {
 public:
  // With `orbits`, the tickets are base tickets of a design invariant under the orbits' group and
  // the counts are kept per class of t-subsets.
  Search(const Design& d, uint64_t seed, const Orbits* orbits = nullptr) : d_(d), rng_(seed) {
    full_ = d.v >= 32 ? ~0u : ((1u << d.v) - 1);
    numT_ = static_cast<uint32_t>(gBinom[d.v][d.t]);
    sets_.reserve(numT_);
    if (orbits) {
      classOf_ = orbits->classOf.data();
      group_ = &orbits->group;
      sets_ = orbits->reps;
      numT_ = static_cast<uint32_t>(sets_.size());
    } else if (d.t == 0) {
      sets_.push_back(0);
    } else {
      // Gosper's hack visits the t-subsets in increasing order, which is colex order.
      const uint64_t lim = 1ull << d.v;
      for (uint64_t s = (1ull << d.t) - 1; s < lim;) {
        sets_.push_back(static_cast<Mask>(s));
        const uint64_t c = s & (~s + 1);
        const uint64_t r = s + c;
        s = (((r ^ s) >> 2) / c) | r;
      }
    }
    cnt_.assign(numT_, 0);
    unc_.resize(numT_);
    where_.resize(numT_);
    for (uint32_t i = 0; i < numT_; ++i) {
      unc_[i] = i;
      where_[i] = static_cast<int32_t>(i);
    }
    for (int j = std::max(d.m, d.t - (d.v - d.k)); j <= std::min(d.k, d.t); ++j) perTicket_ += gBinom[d.k][j] * gBinom[d.v - d.k][d.t - j];
  }

  const Design& design() const { return d_; }
  const std::vector<Mask>& tickets() const { return tickets_; }
  bool symmetric() const { return group_ != nullptr; }

  // The whole design: every image of every base ticket, each ticket once.
  std::vector<Mask> expanded() const {
    if (!group_) return tickets_;
    std::vector<Mask> out;
    for (Mask T : tickets_)
      for (const Perm& p : group_->elems) out.push_back(applyPerm(p, T));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
  size_t uncovered() const { return unc_.size(); }
  uint64_t perTicket() const { return perTicket_; }

  template <class F>
  void forCovered(Mask T, F&& f) {
    for (int j = std::max(d_.m, d_.t - (d_.v - d_.k)); j <= std::min(d_.k, d_.t); ++j) {
      subsetsOf(T, j, bufS_);
      subsetsOf(full_ & ~T, d_.t - j, bufR_);
      for (Mask s : bufS_)
        for (Mask r : bufR_) f(slot(s | r));
    }
  }

  void addTicket(Mask T) {
    forCovered(T, [&](uint32_t r) {
      if (cnt_[r]++ == 0) dropUnc(r);
    });
    tickets_.push_back(T);
    indexAdd(tickets_.size() - 1);
  }

  void removeTicketAt(size_t i) {
    const Mask T = tickets_[i];
    forCovered(T, [&](uint32_t r) {
      if (--cnt_[r] == 0) addUnc(r);
    });
    indexRemove(i);
    if (i + 1 != tickets_.size()) {
      indexRemove(tickets_.size() - 1);
      tickets_[i] = tickets_.back();
      indexAdd(i);
    }
    tickets_.pop_back();
  }

  // Builds the holder index once the ticket count makes scanning slow.
  void buildIndex() {
    if (indexed_ || group_ || d_.m < 2 || tickets_.size() < 150 || gBinom[d_.v][d_.m - 1] > 2000000) return;
    holders_.assign(gBinom[d_.v][d_.m - 1], {});
    indexed_ = true;
    for (size_t i = 0; i < tickets_.size(); ++i) indexAdd(i);
  }

  // A base ticket may hold several t-subsets of one class; counts below then go by class.
  uint64_t gain(Mask T) {
    uint64_t g = 0;
    if (group_) {
      forClasses(T, [&](uint32_t c, uint32_t) { g += cnt_[c] == 0; });
      return g;
    }
    forCovered(T, [&](uint32_t r) { g += cnt_[r] == 0; });
    return g;
  }

  uint64_t unique(Mask T) {
    uint64_t g = 0;
    if (group_) {
      forClasses(T, [&](uint32_t c, uint32_t times) { g += cnt_[c] == times; });
      return g;
    }
    forCovered(T, [&](uint32_t r) { g += cnt_[r] == 1; });
    return g;
  }

  // Every class the ticket serves, once, with how many of its t-subsets it serves.
  template <class F>
  void forClasses(Mask T, F&& f) {
    bufC_.clear();
    forCovered(T, [&](uint32_t c) { bufC_.push_back(c); });
    std::sort(bufC_.begin(), bufC_.end());
    for (size_t i = 0; i < bufC_.size();) {
      size_t j = i;
      while (j < bufC_.size() && bufC_[j] == bufC_[i]) ++j;
      f(bufC_[i], static_cast<uint32_t>(j - i));
      i = j;
    }
  }

  // Sampled greedy: cover a random uncovered t-subset with the best of several random tickets
  // that cover it. Gives up (false) once more than `cap` tickets are needed.
  bool greedy(size_t cap) {
    const int samples = static_cast<int>(std::clamp<uint64_t>(400000 / std::max<uint64_t>(perTicket_, 1), 6, 300));
    while (!unc_.empty()) {
      if (tickets_.size() >= cap) return false;
      const Mask A = sets_[unc_[rng_.below(static_cast<uint32_t>(unc_.size()))]];
      Mask best = 0;
      int64_t bestGain = -1;
      for (int s = 0; s < samples; ++s) {
        Mask T = randomSubset(rng_, A, d_.m);
        T |= randomSubset(rng_, full_ & ~T, d_.k - d_.m);
        const int64_t g = static_cast<int64_t>(gain(T));
        if (g > bestGain) {
          bestGain = g;
          best = T;
        }
      }
      addTicket(best);
    }
    return true;
  }

  // Exact greedy with lazy gains: every candidate sits in the bucket of a gain it cannot exceed
  // (gains only fall), so only candidates that reach the top are recounted.
  bool lazyGreedy(size_t cap) {
    std::vector<Mask> cand;
    subsetsOf(full_, d_.k, cand);
    // A fixed shuffle so ties do not always favour the low numbers.
    for (size_t i = cand.size(); i > 1; --i) std::swap(cand[i - 1], cand[rng_.below(static_cast<uint32_t>(i))]);
    std::vector<std::vector<uint32_t>> bucket(perTicket_ + 1);
    bucket[perTicket_].reserve(cand.size());
    for (uint32_t i = 0; i < cand.size(); ++i) bucket[perTicket_].push_back(i);
    size_t top = perTicket_;
    while (!unc_.empty()) {
      if (tickets_.size() >= cap) return false;
      while (top > 0 && bucket[top].empty()) --top;
      if (top == 0) return false;
      const uint32_t c = bucket[top].back();
      bucket[top].pop_back();
      const uint64_t g = gain(cand[c]);
      if (g == top) {
        addTicket(cand[c]);
      } else if (g > 0) {
        bucket[g].push_back(c);
      }
    }
    return true;
  }

  // Drops tickets whose every covered t-subset is covered again elsewhere.
  void pruneRedundant() {
    for (size_t i = tickets_.size(); i-- > 0;) {
      if (i >= tickets_.size()) continue;
      if (unique(tickets_[i]) == 0) removeTicketAt(i);
    }
  }

  void removeWeakest() {
    size_t best = 0;
    uint64_t bestU = UINT64_MAX;
    for (size_t i = 0; i < tickets_.size(); ++i) {
      const uint64_t u = unique(tickets_[i]);
      if (u < bestU) {
        bestU = u;
        best = i;
      }
    }
    removeTicketAt(best);
  }

  // Change in the number of uncovered t-subsets when x in ticket T is replaced by y.
  // Affected t-subsets are x|S|R (lost when covered once) and y|S|R (gained when uncovered), S an
  // (m-1)-subset of T-x, R a (t-m)-subset of the numbers outside T and y.
  int64_t swapDelta(Mask T, int x, int y) {
    subsetsOf(T & ~(1u << x), d_.m - 1, bufS_);
    subsetsOf(full_ & ~T & ~(1u << y), d_.t - d_.m, bufR_);
    int64_t delta = 0;
    const Mask bx = 1u << x, by = 1u << y;
    if (group_) {
      // Net change per class: lost subsets count -1, gained +1 (kept in the low bit as 0/1).
      bufC_.clear();
      for (Mask s : bufS_)
        for (Mask r : bufR_) {
          bufC_.push_back(slot(bx | s | r) << 1);
          bufC_.push_back(slot(by | s | r) << 1 | 1);
        }
      std::sort(bufC_.begin(), bufC_.end());
      for (size_t i = 0; i < bufC_.size();) {
        const uint32_t c = bufC_[i] >> 1;
        int64_t net = 0;
        size_t j = i;
        for (; j < bufC_.size() && (bufC_[j] >> 1) == c; ++j) net += (bufC_[j] & 1) ? 1 : -1;
        const int64_t before = cnt_[c];
        delta += (before > 0 && before + net == 0) - (before == 0 && net > 0);
        i = j;
      }
      return delta;
    }
    for (Mask s : bufS_)
      for (Mask r : bufR_) {
        delta += cnt_[slot(bx | s | r)] == 1;
        delta -= cnt_[slot(by | s | r)] == 0;
      }
    return delta;
  }

  void applySwap(size_t i, int x, int y) {
    const Mask T = tickets_[i];
    subsetsOf(T & ~(1u << x), d_.m - 1, bufS_);
    subsetsOf(full_ & ~T & ~(1u << y), d_.t - d_.m, bufR_);
    const Mask bx = 1u << x, by = 1u << y;
    for (Mask s : bufS_)
      for (Mask r : bufR_) {
        const uint32_t lo = slot(bx | s | r);
        if (--cnt_[lo] == 0) addUnc(lo);
        const uint32_t gi = slot(by | s | r);
        if (cnt_[gi]++ == 0) dropUnc(gi);
      }
    indexRemove(i);
    tickets_[i] = (T & ~bx) | by;
    indexAdd(i);
  }

  struct Move {
    size_t ticket;
    int x, y;
  };

  // A move aimed at a random uncovered t-subset A: a ticket one number short of covering A (or
  // the closest one) trades a number outside A for one of A.
  Move proposeMove() {
    const Mask A = sets_[unc_[rng_.below(static_cast<uint32_t>(unc_.size()))]];
    near_.clear();
    if (group_) return proposeOrbitMove(A);
    if (indexed_) {
      // A is uncovered, so a ticket meets it in at most m-1 numbers and lies in one list only.
      subsetsOf(A, d_.m - 1, bufI_);
      for (Mask s : bufI_) {
        const auto& h = holders_[rankOf(s)];
        near_.insert(near_.end(), h.begin(), h.end());
      }
      if (near_.empty()) near_.push_back(rng_.below(static_cast<uint32_t>(tickets_.size())));
    } else {
      int bestMeet = -1;
      const size_t n = tickets_.size();
      const Mask* tp = tickets_.data();
      for (size_t i = 0; i < n; ++i) {
        const int meet = __builtin_popcount(tp[i] & A);
        if (meet < bestMeet) continue;
        if (meet > bestMeet) {
          bestMeet = meet;
          near_.clear();
        }
        near_.push_back(static_cast<uint32_t>(i));
      }
    }
    const size_t pick = near_[rng_.below(static_cast<uint32_t>(near_.size()))];
    const Mask T = tickets_[pick];
    return {pick, randomElement(rng_, T & ~A), randomElement(rng_, A & ~T)};
  }

  // The longest cooling cycle of the annealing, in moves.
  void setLongestCycle(uint64_t moves) { longestCycle_ = moves; }

  // Simulated annealing at the current ticket count until nothing is uncovered or `budget` moves
  // are spent; cooling runs in cycles, each from t0 down to t0/3. Returns the moves used.
  uint64_t anneal(uint64_t budget, bool& solved) {
    solved = unc_.empty();
    if (solved || tickets_.empty()) return 0;
    buildIndex();
    // Temperature scale from the sizes of worsening moves around the start.
    double sum = 0;
    int pos = 0;
    for (int i = 0; i < 64; ++i) {
      const Move mv = proposeMove();
      const int64_t dl = swapDelta(tickets_[mv.ticket], mv.x, mv.y);
      if (dl > 0) {
        sum += static_cast<double>(dl);
        ++pos;
      }
    }
    const double t0 = pos ? 0.1 * sum / pos : 0.1;
    const double tEnd = t0 / 3.0;
    const uint64_t cycle = std::clamp<uint64_t>(budget / 4, 20000, longestCycle_);
    constexpr int kSteps = 256;  // moves between temperature updates
    constexpr int kTable = 64;   // worsening sizes with a tabulated acceptance
    double accept[kTable + 1];
    uint64_t used = 0;
    while (used < budget) {
      const uint64_t phaseMoves = std::min(cycle, budget - used);
      const double ratio = std::pow(tEnd / t0, static_cast<double>(kSteps) / static_cast<double>(phaseMoves));
      double temp = t0;
      for (uint64_t i = 0; i < phaseMoves; ++i, ++used) {
        if (i % kSteps == 0) {
          if (i) temp *= ratio;
          for (int dl = 0; dl <= kTable; ++dl) accept[dl] = std::exp(-dl / temp);
        }
        const Move mv = proposeMove();
        const int64_t dl = swapDelta(tickets_[mv.ticket], mv.x, mv.y);
        if (dl <= 0 || rng_.unit() < (dl <= kTable ? accept[dl] : std::exp(-static_cast<double>(dl) / temp))) {
          applySwap(mv.ticket, mv.x, mv.y);
          if (unc_.empty()) {
            solved = true;
            return used + 1;
          }
        }
      }
    }
    return used;
  }

 private:
  uint32_t slot(Mask s) const {
    const uint32_t r = rankOf(s);
    return classOf_ ? classOf_[r] : r;
  }

  // For base tickets: the images of A under the inverses of the group elements play the part of
  // A, so the closest base ticket to any member of A's class is found.
  Move proposeOrbitMove(Mask A) {
    int bestMeet = -1;
    const size_t n = tickets_.size();
    nearImage_.clear();
    for (const Perm& inv : group_->inverses) {
      const Mask Ag = applyPerm(inv, A);
      for (size_t i = 0; i < n; ++i) {
        const int meet = __builtin_popcount(tickets_[i] & Ag);
        if (meet < bestMeet) continue;
        if (meet > bestMeet) {
          bestMeet = meet;
          near_.clear();
          nearImage_.clear();
        }
        near_.push_back(static_cast<uint32_t>(i));
        nearImage_.push_back(Ag);
      }
    }
    const size_t pick = rng_.below(static_cast<uint32_t>(near_.size()));
    const Mask T = tickets_[near_[pick]], Ag = nearImage_[pick];
    return {near_[pick], randomElement(rng_, T & ~Ag), randomElement(rng_, Ag & ~T)};
  }

  void dropUnc(uint32_t r) {
    const int32_t w = where_[r];
    const uint32_t last = unc_.back();
    unc_[w] = last;
    where_[last] = w;
    unc_.pop_back();
    where_[r] = -1;
  }
  void addUnc(uint32_t r) {
    where_[r] = static_cast<int32_t>(unc_.size());
    unc_.push_back(r);
  }

  Design d_;
  Rng rng_;
  uint64_t longestCycle_ = kLongestCycle;
  Mask full_ = 0;
  uint32_t numT_ = 0;
  uint64_t perTicket_ = 0;
  std::vector<Mask> sets_;
  std::vector<uint32_t> cnt_;
  std::vector<uint32_t> unc_;
  std::vector<int32_t> where_;
  std::vector<Mask> tickets_;
  std::vector<Mask> bufS_, bufR_, bufI_;
  std::vector<uint32_t> near_;
  std::vector<Mask> nearImage_;
  std::vector<uint32_t> bufC_;
  const uint32_t* classOf_ = nullptr;
  const Group* group_ = nullptr;
  // For many tickets: which tickets hold each (m-1)-subset, so the tickets one number short of an
  // uncovered t-subset are found without scanning them all.
  bool indexed_ = false;
  std::vector<std::vector<uint32_t>> holders_;

  void indexAdd(size_t i) {
    if (!indexed_) return;
    subsetsOf(tickets_[i], d_.m - 1, bufI_);
    for (Mask s : bufI_) holders_[rankOf(s)].push_back(static_cast<uint32_t>(i));
  }
  void indexRemove(size_t i) {
    if (!indexed_) return;
    subsetsOf(tickets_[i], d_.m - 1, bufI_);
    for (Mask s : bufI_) {
      auto& h = holders_[rankOf(s)];
      auto it = std::find(h.begin(), h.end(), static_cast<uint32_t>(i));
      *it = h.back();
      h.pop_back();
    }
  }
};

// ---------------------------------------------------------------------------------------------

struct Result {
  std::vector<Mask> tickets;  // empty: no wheel within the limit
  uint64_t lowerBound = 0;
  uint64_t startSize = 0;
  uint64_t movesUsed = 0;
  bool capHit = false;
  std::string how;
};

uint64_t fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::vector<Mask> allSubsets(int v, int k) {
  std::vector<Mask> out;
  subsetsOf(v >= 32 ? ~0u : ((1u << v) - 1), k, out);
  return out;
}

// Rank look-ups one swap costs: the t-subsets it can change, both ways.
uint64_t swapWork(const Design& d) {
  if (d.m < 1 || d.v - d.k - 1 < d.t - d.m) return 1;
  return 2 * gBinom[d.k - 1][d.m - 1] * gBinom[d.v - d.k - 1][d.t - d.m];
}

// Work budget of one design, in rank look-ups (a few times 10^8 a second on one core). Every
// design gets the same; a move's cost includes finding the tickets near its target, so the budget turns
// into fewer moves where moves are dear. Counted work, unlike seconds, gives the same run anywhere.
uint64_t moveBudget(const Design& d, size_t startTickets, double effort) {
  const double work = 1e10 * effort;
  double scan = 4.0 * static_cast<double>(gBinom[d.t][std::max(0, d.m - 1)]);
  if (startTickets < 150 || d.m < 2) scan = static_cast<double>(startTickets) / 4.0;
  const double perMove = static_cast<double>(swapWork(d)) + 8.0 + scan;
  return static_cast<uint64_t>(work / perMove);
}

std::map<Design, int> bestKnown();
bool gVerbose = false;  // prints every symmetric candidate
std::string gGroupFilter;  // for experiments: only the groups whose description contains this
bool gWideGroups = false;  // for experiments: every group of the catalogue
bool gCombine = false;  // for experiments: the combining construction over every split
bool gCandidatesOnly = false;  // for experiments: only the symmetric candidates, no annealing

// Where greedy and annealing alone stay furthest above the published sizes, the searches over
// symmetric designs run first: the published 中4保4 six-number wheels from 16 numbers, 中3保3
// five-number wheels from 18 numbers, 中4保4 five-number wheels from 17, and 30 numbers 中4保3.
bool useSymmetry(const Design& d) {
  static const std::map<Design, int> known = bestKnown();
  if (!known.count(d)) return false;
  if (d.t != d.m) return d.v == 30 && d.k == 5 && d.t == 4 && d.m == 3;
  return (d.k == 6 && d.t == 4 && d.v >= 16) || (d.k == 5 && d.t == 3 && d.v >= 18) ||
         (d.k == 5 && d.t == 4 && d.v >= 17);
}
// The longer annealing seeded from a design's best result: its budget against the usual one and
// the salt of its seed. The designs that get it are those where trials found it to shrink the
// result (SIZES.md); `--polish F --salt S` tries it on the selected designs.
struct Polish {
  double factor = 0;
  int salt = 0;
  uint64_t cycle = kLongestCycle;
};
double gPolishFactor = 0;
int gPolishSalt = 0;
uint64_t gPolishCycle = kLongestCycle;
std::map<Design, std::vector<Mask>> gReadBack;  // experiments: designs read from a folder's files
std::vector<std::string> extraGroupsFor(const Design& d);
// The designs whose listed larger group is searched alone (see solve).
bool largerOnly(const Design& d) {
  return useSymmetry(d) && !extraGroupsFor(d).empty() && !gWideGroups && !gCombine;
}
Polish polishFor(const Design& d) {
  if (gPolishFactor > 0) return {gPolishFactor, gPolishSalt, gPolishCycle};
  static const std::map<std::string, Polish> chosen = {};
  const auto it = chosen.find(d.key());
  return it == chosen.end() ? Polish{} : it->second;
}
constexpr double kSymmetricWork = 8e9;  // rank look-ups shared by the groups tried
constexpr double kLongerAnneal = 1.0;      // the annealing after them, against the usual budget

// For a group with few orbits of tickets: the union of whole ticket orbits with the fewest tickets
// that serves every class of t-subsets, by a depth-first search (the class with the fewest
// serving orbits first, branches cut once they reach the best total) started from a greedy
// cover and stopped after `nodes` steps (`complete` when it ended before: the union is then the
// smallest there is). Empty when the orbits are too many.
std::vector<Mask> orbitCover(const Design& d, const Orbits& orbits, uint64_t seed, uint64_t nodes, bool& complete) {
  complete = false;
  const size_t order = orbits.group.elems.size();
  if (static_cast<double>(gBinom[d.v][d.k]) / static_cast<double>(order) > 6000) return {};
  std::vector<Mask> all;
  subsetsOf((1u << d.v) - 1, d.k, all);
  std::vector<char> seen(all.size(), 0);
  std::vector<Mask> reps;
  std::vector<uint32_t> size;
  for (Mask T : all) {
    if (seen[rankOf(T)]) continue;
    uint32_t n = 0;
    for (const Perm& p : orbits.group.elems) {
      const uint32_t r = rankOf(applyPerm(p, T));
      if (!seen[r]) seen[r] = 1, ++n;
    }
    reps.push_back(T);
    size.push_back(n);
  }
  const size_t numC = orbits.reps.size();
  Search probe(d, seed, &orbits);
  std::vector<std::vector<uint32_t>> serves(reps.size()), servedBy(numC);
  for (size_t o = 0; o < reps.size(); ++o)
    probe.forClasses(reps[o], [&](uint32_t c, uint32_t) {
      serves[o].push_back(c);
      servedBy[c].push_back(static_cast<uint32_t>(o));
    });
  // Cheapest per class first within each class's list.
  for (auto& l : servedBy)
    std::sort(l.begin(), l.end(), [&](uint32_t a, uint32_t b) {
      return size[a] * serves[b].size() < size[b] * serves[a].size() || (size[a] * serves[b].size() == size[b] * serves[a].size() && a < b);
    });
  std::vector<uint32_t> cnt(numC, 0);
  size_t uncovered = numC;
  std::vector<uint32_t> chosen, bestSet;
  uint64_t weight = 0, bestWeight = UINT64_MAX;
  auto take = [&](uint32_t o) {
    for (uint32_t c : serves[o]) uncovered -= cnt[c]++ == 0;
    chosen.push_back(o);
    weight += size[o];
  };
  auto drop = [&]() {
    const uint32_t o = chosen.back();
    for (uint32_t c : serves[o]) uncovered += --cnt[c] == 0;
    chosen.pop_back();
    weight -= size[o];
  };
  // Greedy: the orbit with the fewest tickets per newly served class.
  while (uncovered > 0) {
    double bestRatio = 1e300;
    uint32_t pick = UINT32_MAX;
    for (size_t o = 0; o < reps.size(); ++o) {
      size_t g = 0;
      for (uint32_t c : serves[o]) g += cnt[c] == 0;
      if (g && size[o] / static_cast<double>(g) < bestRatio) bestRatio = size[o] / static_cast<double>(g), pick = static_cast<uint32_t>(o);
    }
    if (pick == UINT32_MAX) return {};
    take(pick);
  }
  bestSet = chosen;
  bestWeight = weight;
  while (!chosen.empty()) drop();
  uint64_t used = 0;
  std::vector<std::pair<uint32_t, size_t>> stack;  // (class branched on, next option)
  for (;;) {
    if (used++ >= nodes) break;
    if (uncovered == 0) {
      if (weight < bestWeight) bestWeight = weight, bestSet = chosen;
    } else if (weight < bestWeight) {
      uint32_t cls = 0;
      size_t fewest = SIZE_MAX;
      for (uint32_t c = 0; c < numC; ++c)
        if (cnt[c] == 0 && servedBy[c].size() < fewest) fewest = servedBy[c].size(), cls = c;
      stack.push_back({cls, 0});
    }
    // Next option at the deepest level that has one.
    bool advanced = false;
    while (!stack.empty()) {
      auto& [cls, next] = stack.back();
      if (next > 0) drop();
      const auto& opts = servedBy[cls];
      while (next < opts.size() && weight + size[opts[next]] >= bestWeight) ++next;
      if (next < opts.size()) {
        take(opts[next++]);
        advanced = true;
        break;
      }
      stack.pop_back();
    }
    if (!advanced) {
      complete = true;
      break;
    }
  }
  std::vector<Mask> out;
  for (uint32_t o : bestSet)
    for (const Perm& p : orbits.group.elems) out.push_back(applyPerm(p, reps[o]));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  if (gVerbose) std::fprintf(stderr, "  orbit cover: %zu ticket orbits, %zu classes, %zu tickets (%llu steps)\n", reps.size(), numC, out.size(),
                             static_cast<unsigned long long>(std::min(used, nodes)));
  return out;
}

// A design invariant under the group of `spec`: base tickets from a sampled greedy, then annealing
// over base tickets, one fewer at a time, while `work` lasts. Returns every ticket of the design.
std::vector<Mask> symmetricDesign(const Design& d, const GroupSpec& spec, double work, uint64_t seed, bool cover = false) {
  const Orbits orbits = orbitsOf(spec, d.t);
  // With few ticket orbits, the orbit cover; the annealing below when it finds nothing smaller.
  std::vector<Mask> covered;
  bool complete = false;
  if (cover) covered = orbitCover(d, orbits, seed, static_cast<uint64_t>(work / 4000.0), complete);
  if (complete) return covered;
  Search s(d, seed, &orbits);
  if (!s.greedy(SIZE_MAX)) return {};
  s.pruneRedundant();
  std::vector<Mask> best = s.tickets();
  const double perMove =
      static_cast<double>(swapWork(d)) + 8.0 + static_cast<double>(orbits.group.elems.size() * best.size()) / 4.0;
  const uint64_t budget = static_cast<uint64_t>(work / perMove);
  uint64_t used = 0;
  while (used < budget && best.size() > 1) {
    s.removeWeakest();
    bool solved = false;
    used += s.anneal(budget - used, solved);
    if (!solved) break;
    best = s.tickets();
  }
  Search whole(d, seed, &orbits);
  for (Mask T : best) whole.addTicket(T);
  if (gVerbose) std::fprintf(stderr, "  %s: %zu base tickets, %zu classes uncovered\n", spec.name.c_str(), best.size(), whole.uncovered());
  std::vector<Mask> out = whole.expanded();
  if (!covered.empty() && (whole.uncovered() > 0 || covered.size() < out.size())) return covered;
  return out;
}

// A design for v numbers from one for v + 1: number p leaves; a ticket that held it takes the
// lowest number it lacks instead. Every t-subset of the rest is served as before.
std::vector<Mask> withoutNumber(const std::vector<Mask>& tickets, int vPlus, int p) {
  const Mask low = (1u << p) - 1;
  const Mask full = (1u << (vPlus - 1)) - 1;
  std::vector<Mask> out;
  for (Mask T : tickets) {
    Mask U = (T & low) | ((T >> 1) & ~low);
    if (T & (1u << p)) U |= 1u << __builtin_ctz(full & ~U);
    out.push_back(U);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Drops redundant tickets; empty when the tickets do not keep the guarantee.
std::vector<Mask> pruned(const Design& d, const std::vector<Mask>& tickets, uint64_t seed) {
  Search s(d, seed);
  for (Mask T : tickets) s.addTicket(T);
  if (s.uncovered() != 0) return {};
  s.pruneRedundant();
  return s.tickets();
}

// Whether no design with `size` tickets or fewer exists, by an exhaustive search; only for small
// designs (false when the design is too large for it or the search runs out of steps). Each step
// takes a ticket through the first t-subset left unserved, which every design must have; the first
// ticket is one per number of numbers it shares with that t-subset, as the others are the same up
// to renaming the numbers. Where it holds, shrinking need not search that size. The steps are
// counted, so that the answer is the same on any machine.
bool provenNoCover(const Design& d, size_t size) {
  constexpr size_t kWords = 16;
  const uint64_t nt = gBinom[d.v][d.t], nk = gBinom[d.v][d.k];
  if (d.m <= 0 || nt > kWords * 64 || nk > 4096 || size > 16) return false;
  if (size == 0) return true;
  using Bits = std::array<uint64_t, kWords>;
  const std::vector<Mask> tsets = allSubsets(d.v, d.t), tickets = allSubsets(d.v, d.k);
  std::vector<Bits> serves(nk, Bits{});
  std::vector<std::vector<uint32_t>> through(nt);
  size_t most = 0;
  for (size_t j = 0; j < nk; ++j) {
    size_t n = 0;
    for (size_t i = 0; i < nt; ++i)
      if (__builtin_popcount(tickets[j] & tsets[i]) >= d.m) {
        serves[j][i / 64] |= 1ull << (i % 64);
        through[i].push_back(static_cast<uint32_t>(j));
        ++n;
      }
    most = std::max(most, n);
  }
  constexpr uint64_t kSteps = 50000000;  // tickets tried, a second or two
  uint64_t steps = 0;
  bool outOfSteps = false;
  auto count = [](const Bits& b) {
    size_t n = 0;
    for (uint64_t w : b) n += static_cast<size_t>(__builtin_popcountll(w));
    return n;
  };
  auto firstOpen = [&](const Bits& b) {
    for (size_t w = 0; w < kWords; ++w) {
      const uint64_t open = ~b[w];
      if (open != 0) return w * 64 + static_cast<size_t>(__builtin_ctzll(open));
    }
    return size_t(kWords * 64);
  };
  auto search = [&](auto& self, const Bits& served, size_t left) -> bool {
    const size_t open = kWords * 64 - count(served);
    if (open == 0) return true;
    if (left == 0 || open > left * most) return false;
    const std::vector<uint32_t>& ways = through[firstOpen(served)];
    steps += ways.size();
    if (steps > kSteps) {
      outOfSteps = true;
      return false;
    }
    for (uint32_t j : ways) {
      Bits next = served;
      for (size_t w = 0; w < kWords; ++w) next[w] |= serves[j][w];
      if (self(self, next, left - 1)) return true;
      if (outOfSteps) return false;
    }
    return false;
  };
  Bits none{};
  for (size_t i = nt; i < kWords * 64; ++i) none[i / 64] |= 1ull << (i % 64);  // no such t-subsets
  std::vector<bool> shareTried(d.k + 1, false);
  for (uint32_t j : through[0]) {
    const int share = __builtin_popcount(tickets[j] & tsets[0]);
    if (shareTried[share]) continue;
    shareTried[share] = true;
    Bits next = none;
    for (size_t w = 0; w < kWords; ++w) next[w] |= serves[j][w];
    if (search(search, next, size - 1)) return false;
    if (outOfSteps) return false;
  }
  return true;
}

struct Candidate {
  std::vector<Mask> tickets;
  std::string how;
};

// Groups beyond the cyclic ones that, in trials, gave a design a smaller candidate (names as in
// largeGroupsFor). Each gets the budget of one cyclic candidate.
std::vector<std::string> extraGroupsFor(const Design& d) {
  static const std::map<Design, std::vector<std::string>> table = {
      {{18, 5, 3, 3}, {"1xF16:3+2"}},
      {{20, 5, 3, 3}, {"5xF4:1"}},
      {{23, 5, 3, 3}, {"AZ22x5(3)+1"}},
      {{28, 5, 3, 3}, {"1xF25:1+3"}},
      {{29, 5, 3, 3}, {"1xF25:3+4"}},
      {{30, 5, 3, 3}, {"1xF25:3+4 on 29 plus one"}},
      {{17, 5, 4, 4}, {"2xF8:7+1"}},
      {{21, 5, 4, 4}, {"AZ19x9(4)+2"}},
      {{23, 5, 4, 4}, {"PSL2(23) on 24 derived"}},
      {{24, 5, 4, 4}, {"PSL2(23) on 24 derived plus one"}},
      {{25, 5, 4, 4}, {"PSL2(23) on 24 derived plus two"}},
      {{19, 6, 4, 4}, {"1xF16:15+3"}},
      {{20, 6, 4, 4}, {"1xF16:3+4"}},
      {{22, 6, 4, 4}, {"AZ22x5(3)"}},
      {{23, 6, 4, 4}, {"3xF8:7 on 24 less one"}},
      {{24, 6, 4, 4}, {"3xF8:7"}},
      {{25, 6, 4, 4}, {"3xF8:7+1", "3xF8:7 on 24 plus one"}},
  };
  const auto it = table.find(d);
  return it == table.end() ? std::vector<std::string>{} : it->second;
}

// Coverings of the parts for the combining construction: every r-subset of n numbers within some
// s-subset. Small ones only; a greedy and a short annealing.
std::vector<Mask> partCovering(int n, int s, int r, uint64_t seed) {
  if (s > n || r > s) return {};
  const Mask full = (1u << n) - 1;
  if (r == 0) return {(1u << s) - 1};
  if (s == n) return {full};
  if (r == s) return allSubsets(n, s);
  const Design d{n, s, r, r};
  Search sr(d, seed);
  const bool exact = static_cast<double>(gBinom[n][s]) * static_cast<double>(sr.perTicket()) <= 3e8;
  if (!(exact ? sr.lazyGreedy(SIZE_MAX) : sr.greedy(SIZE_MAX))) return {};
  sr.pruneRedundant();
  std::vector<Mask> best = sr.tickets();
  const uint64_t budget = moveBudget(d, best.size(), 0.02);
  uint64_t used = 0;
  while (used < budget && best.size() > lowerBound(d)) {
    sr.removeWeakest();
    bool solved = false;
    used += sr.anneal(budget - used, solved);
    if (!solved) break;
    best = sr.tickets();
  }
  return best;
}

// A covering of v = v1 + v2 numbers from coverings of the two parts: a t-subset with a numbers in
// the first part and t - a in the second lies in a ticket of k - i numbers of the first part and
// i of the second, the first from a covering of a-subsets of the first part by (k - i)-subsets,
// the second likewise; for each a the i with the fewest products is taken. Tried for every split,
// the smallest after dropping redundant tickets is returned.
Candidate combined(const Design& d) {
  Candidate best;
  if (d.t != d.m) return best;
  std::map<std::array<int, 3>, std::vector<Mask>> memo;
  auto part = [&](int n, int s, int r) -> const std::vector<Mask>& {
    auto it = memo.find({n, s, r});
    if (it == memo.end())
      it = memo.emplace(std::array<int, 3>{n, s, r}, partCovering(n, s, r, fnv1a(d.key() + "/part") ^ (n * 1024 + s * 32 + r))).first;
    return it->second;
  };
  for (int v1 = (d.v + 1) / 2; v1 < d.v; ++v1) {
    const int v2 = d.v - v1;
    std::vector<Mask> tickets;
    bool ok = true;
    for (int a = std::max(0, d.t - v2); a <= std::min(d.t, v1) && ok; ++a) {
      size_t bestCost = SIZE_MAX;
      int bestI = -1;
      for (int i = std::max(d.t - a, d.k - v1); i <= std::min(d.k - a, v2); ++i) {
        const size_t c = part(v1, d.k - i, a).size() * part(v2, i, d.t - a).size();
        if (c > 0 && c < bestCost) bestCost = c, bestI = i;
      }
      if (bestI < 0) {
        ok = false;
        break;
      }
      for (Mask A : part(v1, d.k - bestI, a))
        for (Mask B : part(v2, bestI, d.t - a)) tickets.push_back(A | (B << v1));
    }
    if (!ok) continue;
    std::sort(tickets.begin(), tickets.end());
    tickets.erase(std::unique(tickets.begin(), tickets.end()), tickets.end());
    std::vector<Mask> cand = pruned(d, tickets, fnv1a(d.key() + "/combined"));
    if (gVerbose) std::fprintf(stderr, "  %s combined %d+%d %zu\n", d.key().c_str(), v1, v2, cand.size());
    if (cand.empty() || !provesGuarantee(d, cand)) continue;
    if (best.tickets.empty() || cand.size() < best.tickets.size())
      best = {std::move(cand), "combined " + std::to_string(v1) + "+" + std::to_string(v2)};
  }
  return best;
}

// The smallest design found among those invariant under the cyclic groups tried for v numbers and
// those for v + 1 numbers with one number deleted, each proven before it counts; then, when
// smaller still, the best of the larger groups listed for the design and of the combining
// construction (second entry, empty otherwise). Without the cyclic groups, only the second.
std::pair<Candidate, Candidate> bestSymmetric(const Design& d, double work, bool withCyclic = true) {
  std::vector<std::pair<GroupSpec, bool>> specs;  // bool: built over v + 1 numbers
  // Trials with every group of the catalogue (kept for experiments, --groups) showed the two
  // cyclic groups and two equal cycles doing best, and deletion best from Z_(v+1).
  for (const GroupSpec& g : groupsFor(d.v))
    if (gWideGroups || g.name[0] == 'Z' || g.name.rfind("2xZ", 0) == 0) specs.push_back({g, false});
  if (d.v + 1 <= 31)
    for (const GroupSpec& g : groupsFor(d.v + 1))
      if (gWideGroups || g.name == "Z" + std::to_string(d.v + 1)) specs.push_back({g, true});
  // Each candidate gets a share of the work as the default catalogue divides it (also with
  // --all-groups, so that a trial gives a candidate what a run would).
  size_t defaults = 0;
  for (const GroupSpec& g : groupsFor(d.v)) defaults += g.name[0] == 'Z' || g.name.rfind("2xZ", 0) == 0;
  defaults += d.v + 1 <= 31;
  const double each = work / static_cast<double>(std::max<size_t>(defaults, 1));
  // The larger groups: over v numbers; over v + 1 with a number deleted; over v - 1 with a number
  // added (its tickets: a covering of the (t-1)-subsets of the others by (k-1)-subsets, each with
  // the new number); and, for a guarantee t == m, the derived design of one for v + 1 numbers with
  // tickets of k + 1 and guarantee t + 1 (its tickets through one number, without it).
  enum Mode { kSame, kLessOne, kPlusOne, kDerived, kDerivedPlusOne, kDerivedPlusTwo };
  std::vector<std::tuple<GroupSpec, Mode, Design>> large;
  for (const auto& [g, plus] : specs) large.emplace_back(g, plus ? kLessOne : kSame, Design{g.v, d.k, d.t, d.m});
  const size_t cyclic = large.size();
  const std::vector<std::string> extra = extraGroupsFor(d);
  auto wanted = [&](const std::string& how) {
    return gWideGroups || std::find(extra.begin(), extra.end(), how) != extra.end();
  };
  auto howOf = [](const GroupSpec& g, Mode mode) {
    const std::string on = " on " + std::to_string(g.v);
    return mode == kSame ? g.name
                         : g.name + on + (mode == kLessOne ? " less one" : mode == kPlusOne ? " plus one" : mode == kDerived ? " derived" : mode == kDerivedPlusOne ? " derived plus one" : " derived plus two");
  };
  for (const GroupSpec& g : largeGroupsFor(d.v))
    if (wanted(howOf(g, kSame))) large.emplace_back(g, kSame, Design{g.v, d.k, d.t, d.m});
  if (d.v + 1 <= 31)
    for (const GroupSpec& g : largeGroupsFor(d.v + 1)) {
      if (wanted(howOf(g, kLessOne))) large.emplace_back(g, kLessOne, Design{g.v, d.k, d.t, d.m});
      if (d.t == d.m && d.k < 8 && wanted(howOf(g, kDerived))) large.emplace_back(g, kDerived, Design{g.v, d.k + 1, d.t + 1, d.m + 1});
    }
  if (d.t == d.m)
    for (const GroupSpec& g : largeGroupsFor(d.v - 1))
      if (wanted(howOf(g, kPlusOne))) large.emplace_back(g, kPlusOne, Design{g.v, d.k, d.t, d.m});
  // And the derived design of one for v numbers, with a number added as above.
  if (d.t == d.m && d.k < 8)
    for (const GroupSpec& g : largeGroupsFor(d.v))
      if (wanted(howOf(g, kDerivedPlusOne))) large.emplace_back(g, kDerivedPlusOne, Design{g.v, d.k + 1, d.t + 1, d.m + 1});
  // And the derived design of one for v - 1 numbers, with two numbers added one after the other.
  if (d.t == d.m && d.k < 8)
    for (const GroupSpec& g : largeGroupsFor(d.v - 1))
      if (wanted(howOf(g, kDerivedPlusTwo))) large.emplace_back(g, kDerivedPlusTwo, Design{g.v, d.k + 1, d.t + 1, d.m + 1});
  Candidate best, better;
  for (size_t si = 0; si < large.size(); ++si) {
    const auto& [spec, mode, dd] = large[si];
    const std::string how = howOf(spec, mode);
    if (how.find(gGroupFilter) == std::string::npos || (si < cyclic && !withCyclic)) continue;
    // The larger groups' searches are seeded by the design they search, so that the designs next
    // to it (one number less or more) start from the same one.
    const uint64_t seed = si < cyclic ? fnv1a(d.key() + "/" + how) : fnv1a(dd.key() + "/" + spec.name);
    const std::vector<Mask> whole = symmetricDesign(dd, spec, each, seed, si >= cyclic);
    if (whole.empty()) continue;
    std::vector<Mask> cand;
    if (mode == kSame) {
      cand = pruned(d, whole, seed);
    } else if (mode == kLessOne) {
      // Every number is tried as the one that leaves.
      for (int p = 0; p < spec.v; ++p) {
        std::vector<Mask> c = pruned(d, withoutNumber(whole, spec.v, p), seed);
        if (!c.empty() && (cand.empty() || c.size() < cand.size())) cand = std::move(c);
      }
    } else if (mode == kPlusOne) {
      std::vector<Mask> all = whole;
      for (Mask T : partCovering(d.v - 1, d.k - 1, d.t - 1, seed)) all.push_back(T | (1u << (d.v - 1)));
      cand = pruned(d, all, seed);
    } else {
      // Every number is tried as the one the tickets go through.
      std::vector<Mask> added;
      if (mode == kDerivedPlusOne)
        for (Mask T : partCovering(d.v - 1, d.k - 1, d.t - 1, seed)) added.push_back(T | (1u << (d.v - 1)));
      // The first number added serves the (t-1)-subsets of the derived design's numbers, the
      // second those of all the others, the first included.
      if (mode == kDerivedPlusTwo) {
        for (Mask T : partCovering(d.v - 2, d.k - 1, d.t - 1, seed ^ 1)) added.push_back(T | (1u << (d.v - 2)));
        for (Mask T : partCovering(d.v - 1, d.k - 1, d.t - 1, seed)) added.push_back(T | (1u << (d.v - 1)));
      }
      for (int p = 0; p < spec.v; ++p) {
        std::vector<Mask> through;
        for (Mask T : whole)
          if (T & (1u << p)) through.push_back(T & ~(1u << p));
        through = withoutNumber(through, spec.v, p);
        through.insert(through.end(), added.begin(), added.end());
        std::vector<Mask> c = pruned(d, through, seed);
        if (!c.empty() && (cand.empty() || c.size() < cand.size())) cand = std::move(c);
      }
    }
    if (gVerbose)
      std::fprintf(stderr, "  %s %-22s %zu\n", d.key().c_str(), how.c_str(), cand.size());
    if (cand.empty() || !provesGuarantee(d, cand)) continue;
    Candidate& slot = si < cyclic ? best : better;
    if (slot.tickets.empty() || cand.size() < slot.tickets.size()) slot = {std::move(cand), how};
  }
  Candidate comb = gCombine ? combined(d) : Candidate{};
  if (!comb.tickets.empty() && (better.tickets.empty() || comb.tickets.size() < better.tickets.size())) better = std::move(comb);
  if (!best.tickets.empty() && !better.tickets.empty() && better.tickets.size() >= best.tickets.size()) better = {};
  return {std::move(best), std::move(better)};
}

Result solve(const Design& d, size_t limit, double effort, double capSeconds) {
  Result res;
  res.lowerBound = lowerBound(d);
  if (d.m <= 0 || d.v <= d.k) {
    res.tickets.push_back(d.k == 0 ? 0u : ((1u << d.k) - 1));
    res.how = "single ticket";
    res.startSize = 1;
    return res;
  }
  if (d.t == d.m && d.t == d.k) {
    if (gBinom[d.v][d.k] <= limit) res.tickets = allSubsets(d.v, d.k);
    res.how = "every combination";
    res.startSize = gBinom[d.v][d.k];
    return res;
  }
  if (res.lowerBound > limit) {
    res.how = "bound above limit";
    return res;
  }
  if (gCandidatesOnly) {
    if (useSymmetry(d)) {
      const auto [sym, larger] = bestSymmetric(d, kSymmetricWork * effort);
      res.tickets = larger.tickets.empty() ? sym.tickets : larger.tickets;
      res.how = larger.tickets.empty() ? sym.how : larger.how;
    }
    return res;
  }
  const auto started = std::chrono::steady_clock::now();
  Search s(d, fnv1a(d.key()) ^ 0x5EED0F0E1A11ull);
  const std::vector<Mask> known = knownConstruction(d);
  if (!known.empty()) {
    for (Mask T : known) s.addTicket(T);
    if (s.uncovered() != 0) {
      std::fprintf(stderr, "construction for %s does not cover; ignored\n", d.key().c_str());
      s = Search(d, fnv1a(d.key()) ^ 0x5EED0F0E1A11ull);
    } else {
      res.how = "construction";
    }
  }
  if (res.how.empty()) {
    // A greedy start far above the limit cannot be brought under it in reasonable time.
    const bool exact = static_cast<double>(gBinom[d.v][d.k]) * static_cast<double>(s.perTicket()) <= 3e8;
    if (!(exact ? s.lazyGreedy(limit + limit / 4) : s.greedy(limit + limit / 4))) {
      res.how = "greedy above limit";
      return res;
    }
    s.pruneRedundant();
    res.how = "greedy+anneal";
  }
  // Per size: whether the exhaustive search proved that no design one ticket smaller exists.
  std::map<size_t, bool> noSmaller;
  auto smallest = [&](size_t size) {
    const auto it = noSmaller.find(size);
    if (it != noSmaller.end()) return it->second;
    const bool proven = provenNoCover(d, size - 1);
    if (gVerbose && proven) std::fprintf(stderr, "  %s: no design of %zu tickets\n", d.key().c_str(), size - 1);
    return noSmaller[size] = proven;
  };
  // Shrinks the search's design one ticket at a time while the budget lasts, or until no smaller
  // design exists; returns the smallest.
  auto shrink = [&](Search& s, double factor) {
    std::vector<Mask> best = s.tickets();
    const uint64_t budget = moveBudget(d, best.size(), effort * factor);
    uint64_t used = 0;
    while (used < budget && best.size() > res.lowerBound && !smallest(best.size())) {
      if (capSeconds > 0) {
        const double el = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (el > capSeconds) {
          res.capHit = true;
          break;
        }
      }
      s.removeWeakest();
      bool solved = false;
      // Each size gets at most what is left; a wall-clock cap is checked between sizes and, for
      // long attempts, between slices of moves.
      uint64_t remaining = budget - used;
      if (capSeconds > 0) {
        while (remaining > 0 && !solved) {
          const uint64_t slice = std::min<uint64_t>(remaining, 2000000);
          const uint64_t u = s.anneal(slice, solved);
          used += u;
          remaining -= std::min(remaining, slice);
          const double el = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
          if (!solved && el > capSeconds) {
            res.capHit = true;
            break;
          }
        }
      } else {
        used += s.anneal(remaining, solved);
      }
      if (!solved) break;
      best = s.tickets();
    }
    res.movesUsed += used;
    return best;
  };
  // Shrinks a start in a search of its own, seeded by the design's key and `salt`.
  auto annealFrom = [&](const std::vector<Mask>& start, const std::string& salt, double factor,
                        uint64_t longestCycle = kLongestCycle) {
    Search seeded(d, fnv1a(d.key() + salt) ^ 0x5EED0F0E1A11ull);
    seeded.setLongestCycle(longestCycle);
    for (Mask T : start) seeded.addTicket(T);
    return shrink(seeded, factor);
  };
  std::vector<Mask> best;
  const auto readBack = gReadBack.find(d);
  if (readBack != gReadBack.end()) {
    // Experiments: the design as a file holds it, for the longer annealing alone.
    best = readBack->second;
    res.startSize = best.size();
    res.how = "read back";
  } else if (largerOnly(d) && res.how == "greedy+anneal") {
    // Where a larger group is listed for the design, its start, annealed, ends smallest (the list
    // holds only groups that did so); the greedy start and the cyclic groups are then not searched.
    const Candidate larger = bestSymmetric(d, kSymmetricWork * effort, false).second;
    if (!larger.tickets.empty() && larger.tickets.size() < s.tickets().size()) {
      best = annealFrom(larger.tickets, "/larger", kLongerAnneal);
      res.startSize = larger.tickets.size();
      res.how = larger.how + "+anneal";
    }
  }
  if (best.empty()) {
    res.startSize = s.tickets().size();
    const double annealFactor = useSymmetry(d) ? kLongerAnneal : 1.0;
    best = shrink(s, annealFactor);
    // The best symmetric design seeds an annealing of its own; it replaces the greedy's result when
    // it ends no larger.
    if (res.how == "greedy+anneal" && useSymmetry(d)) {
      const auto [sym, larger] = bestSymmetric(d, kSymmetricWork * effort);
      if (!sym.tickets.empty() && sym.tickets.size() < res.startSize) {
        std::vector<Mask> b = annealFrom(sym.tickets, "", annealFactor);
        if (b.size() <= best.size()) {
          best = std::move(b);
          res.startSize = sym.tickets.size();
          res.how = sym.how + "+anneal";
        }
      }
      // A smaller start from a larger group or the combining construction is annealed too; it
      // replaces the result only when it ends smaller, so no wheel grows.
      if (!larger.tickets.empty() && larger.tickets.size() < res.startSize) {
        std::vector<Mask> b = annealFrom(larger.tickets, "/larger", annealFactor);
        if (b.size() < best.size()) {
          best = std::move(b);
          res.startSize = larger.tickets.size();
          res.how = larger.how + "+anneal";
        }
      }
    }
  }
  // A longer annealing of its own seed, from the best design found; kept only when smaller.
  const Polish polish = polishFor(d);
  if (polish.factor > 0) {
    std::vector<Mask> b = annealFrom(best, "/polish" + std::to_string(polish.salt), polish.factor, polish.cycle);
    if (b.size() < best.size()) {
      best = std::move(b);
      res.how += "+polish";
    }
  }
  if ((useSymmetry(d) || polish.factor > 0) && !provesGuarantee(d, best)) {
    std::fprintf(stderr, "%s: the search's result fails the proof; not shipped\n", d.key().c_str());
    res.how = "failed proof";
    return res;
  }
  if (best.size() <= limit) res.tickets = best;
  return res;
}

// ---------------------------------------------------------------------------------------------
// What the menus can ask for.

enum FileId { kBasic = 0, kSuper = 1, kBanker = 2, kSix = 3 };
const char* const kFileNames[4] = {"Xuanzhuanjb", "Xuanzhuancj", "XuanzhuanDT", "XuanzhuanF6"};
constexpr size_t kFiveLimit = 7515;   // rows the five-number expansion holds
constexpr size_t kSixLimit = 18500;   // lines the six-number list holds

struct TableDef {
  FileId file;
  std::string name;
  Design design;  // over the drags for banker-drag tables
  int bankers;
  int a, g;  // the guarantee as the menu names it
  int numbers;  // count the positions point into
};

std::vector<TableDef> allTables() {
  std::vector<TableDef> out;
  for (int n = 9; n <= 22; ++n) out.push_back({kBasic, std::to_string(n), {n, 5, 4, 3}, 0, 4, 3, n});
  const int superCodes[6][2] = {{2, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 3}, {5, 4}};
  for (int n = 5; n <= 30; ++n)
    for (auto& c : superCodes) {
      char name[16];
      std::snprintf(name, sizeof name, "%02d%d%d", n, c[0], c[1]);
      out.push_back({kSuper, name, {n, 5, c[0], c[1]}, 0, c[0], c[1], n});
    }
  const int bankerCodes[3][2] = {{4, 4}, {5, 4}, {5, 5}};
  for (int b = 1; b <= 5; ++b)
    for (int n = std::max(0, 5 - b); b + n <= 30; ++n)
      for (auto& c : bankerCodes) {
        const std::string name = std::to_string(b) + "D" + std::to_string(b + n) + std::to_string(c[0]) + std::to_string(c[1]);
        out.push_back({kBanker, name, {n, 5 - b, std::max(0, c[0] - b), std::max(0, c[1] - b)}, b, c[0], c[1], b + n});
      }
  const int sixCodes[6][2] = {{4, 4}, {5, 4}, {5, 5}, {6, 4}, {6, 5}, {7, 6}};
  for (int n = 6; n <= 30; ++n)
    for (auto& c : sixCodes) {
      if (c[0] > n) continue;  // more winners than chosen numbers: nothing to guarantee
      const std::string name = "56" + std::to_string(n) + std::to_string(c[0]) + std::to_string(c[1]);
      out.push_back({kSix, name, {n, 6, c[0], c[1]}, 0, c[0], c[1], n});
    }
  return out;
}

// Best sizes published for some of these wheels, printed beside ours for comparison.
std::map<Design, int> bestKnown() {
  std::map<Design, int> m;
  const int c52[][2] = {{10, 6}, {11, 7}, {12, 9}, {13, 10}, {14, 12}, {15, 13}, {21, 21}, {25, 30}};
  for (auto& e : c52) m[{e[0], 5, 2, 2}] = e[1];
  const int c53[][2] = {{10, 17}, {11, 20}, {12, 29}, {13, 34}, {14, 43}, {15, 55}, {16, 65}, {17, 68}, {18, 94}, {19, 108},
                        {20, 133}, {21, 151}, {22, 172}, {23, 187}, {24, 231}, {25, 256}, {28, 359}, {29, 413}, {30, 459}};
  for (auto& e : c53) m[{e[0], 5, 3, 3}] = e[1];
  const int c54[][2] = {{10, 51}, {11, 66}, {12, 113}, {13, 157}, {14, 229}, {15, 294}, {16, 404}, {17, 491},
                        {18, 664}, {19, 839}, {20, 1063}, {21, 1246}, {22, 1573}, {23, 1771}, {24, 2237}, {25, 2614}};
  for (auto& e : c54) m[{e[0], 5, 4, 4}] = e[1];
  const int c64[][2] = {{10, 20}, {11, 32}, {12, 41}, {13, 66}, {14, 80}, {15, 117}, {16, 152}, {17, 188},
                        {18, 236}, {19, 325}, {20, 382}, {21, 484}, {22, 580}, {23, 716}, {24, 784}, {25, 992}};
  for (auto& e : c64) m[{e[0], 6, 4, 4}] = e[1];
  m[{14, 5, 5, 4}] = 69;
  m[{30, 5, 4, 3}] = 208;
  return m;
}

// Rows of a table as 1-based positions, ascending within the row; bankers take positions 1..b.
std::vector<std::vector<int>> rowsOf(const TableDef& t, const std::vector<Mask>& tickets) {
  std::vector<std::vector<int>> rows;
  for (Mask T : tickets) {
    std::vector<int> row;
    for (int b = 1; b <= t.bankers; ++b) row.push_back(b);
    for (Mask s = T; s; s &= s - 1) row.push_back(t.bankers + 1 + __builtin_ctz(s));
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

bool check(int rc, sqlite3* db, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  std::fprintf(stderr, "sqlite error during %s: %s\n", what, sqlite3_errmsg(db));
  return false;
}

bool writeFile(const std::string& path, const std::vector<std::pair<std::string, std::vector<std::vector<int>>>>& tables, int cols) {
  const std::string tmp = path + ".tmp";
  std::filesystem::remove(tmp);
  sqlite3* db = nullptr;
  if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
    std::fprintf(stderr, "cannot create %s\n", tmp.c_str());
    return false;
  }
  bool ok = check(sqlite3_exec(db, "PRAGMA page_size=1024; PRAGMA journal_mode=OFF; BEGIN", nullptr, nullptr, nullptr), db, "begin");
  for (const auto& [name, rows] : tables) {
    if (!ok) break;
    std::string create = "CREATE TABLE \"" + name + "\" (";
    std::string insert = "INSERT INTO \"" + name + "\" VALUES (";
    for (int c = 1; c <= cols; ++c) {
      create += "fig" + std::to_string(c) + " INTEGER" + (c < cols ? ", " : ")");
      insert += std::string("?") + (c < cols ? "," : ")");
    }
    ok = check(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), db, "create");
    sqlite3_stmt* st = nullptr;
    ok = ok && check(sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr), db, "prepare");
    for (const auto& row : rows) {
      if (!ok) break;
      for (int c = 0; c < cols; ++c) sqlite3_bind_int(st, c + 1, row[c]);
      ok = check(sqlite3_step(st), db, "insert");
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  ok = ok && check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  ok = ok && check(sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr), db, "vacuum");
  sqlite3_close(db);
  if (!ok) return false;
  std::filesystem::rename(tmp, path);
  return true;
}

// Rows of a table of an existing wheel file, as stored; none when the file lacks the table.
bool readTable(const std::string& path, const std::string& name, int cols, std::vector<std::vector<int>>& rows) {
  rows.clear();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* st = nullptr;
  bool ok = check(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?", -1, &st, nullptr), db, "prepare");
  bool present = false;
  if (ok) {
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    present = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
  }
  sqlite3_finalize(st);
  if (ok && present) {
    const std::string sql = "SELECT * FROM \"" + name + "\" ORDER BY rowid";
    ok = check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "prepare");
    while (ok && sqlite3_step(st) == SQLITE_ROW) {
      std::vector<int> row;
      for (int c = 0; c < cols; ++c) row.push_back(sqlite3_column_int(st, c));
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return ok;
}

void usage() {
  std::fprintf(stderr,
               "usage: wheelopt --out <folder> [--threads N] [--effort X] [--cap-seconds S] [--only TEXT]...\n"
               "       wheelopt --update <folder> (--only TEXT | --symmetric)... [--threads N]\n"
               "  --effort       scales every move budget (default 1)\n"
               "  --cap-seconds  wall-clock cap per wheel (default none; a cap makes runs machine-dependent)\n"
               "  --only         compute only the wheels whose key, e.g. C(20,5,4), contains TEXT (repeatable);\n"
               "                 writes no files unless --update is given\n"
               "  --symmetric    select the wheels that get the searches over symmetric designs\n"
               "  --update       recompute the selected wheels and rewrite the four files in <folder>, the\n"
               "                 other tables as they are there (what a full run gives, as every wheel's\n"
               "                 search depends on its own design only)\n"
               "  --verbose      print every symmetric candidate; --groups TEXT, --all-groups: try other groups;\n"
               "                 --candidates-only: only the symmetric candidates, without annealing;\n"
               "                 --combine: also the combining construction over every split;\n"
               "                 --polish F [--salt S]: a longer annealing (F times the usual budget, seed\n"
               "                 salted with S, cooling cycles of at most --cycle N moves) from each\n"
               "                 selected wheel's best design; --from DIR: start\n"
               "                 it from the tables in DIR's files instead of searching\n");
}

}  // namespace

int main(int argc, char** argv) {
  initBinom();
  initByteRank();
  initPatterns();
  std::string outDir, updateDir;
  std::vector<std::string> only;
  bool onlySymmetric = false;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  double effort = 1.0, capSeconds = 0;
  std::string fromDir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto val = [&]() -> std::string {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--out") outDir = val();
    else if (a == "--threads") threads = static_cast<unsigned>(std::max(1, std::atoi(val().c_str())));
    else if (a == "--effort") effort = std::atof(val().c_str());
    else if (a == "--cap-seconds") capSeconds = std::atof(val().c_str());
    else if (a == "--only") only.push_back(val());
    else if (a == "--symmetric") onlySymmetric = true;
    else if (a == "--update") updateDir = val();
    else if (a == "--verbose") gVerbose = true;
    else if (a == "--groups") gGroupFilter = val();
    else if (a == "--all-groups") gWideGroups = true;
    else if (a == "--candidates-only") gCandidatesOnly = true;
    else if (a == "--combine") gCombine = true;
    else if (a == "--polish") gPolishFactor = std::atof(val().c_str());
    else if (a == "--salt") gPolishSalt = std::atoi(val().c_str());
    else if (a == "--from") fromDir = val();
    else if (a == "--cycle") gPolishCycle = std::strtoull(val().c_str(), nullptr, 10);
    else {
      usage();
      return 2;
    }
  }
  const bool selected = !only.empty() || onlySymmetric;
  if ((outDir.empty() && !selected) || (!updateDir.empty() && (!selected || !outDir.empty()))) {
    usage();
    return 2;
  }

  const std::vector<TableDef> tables = allTables();
  // One job per distinct design; several tables may share it.
  std::map<Design, size_t> limitOf;
  for (const auto& t : tables) {
    const size_t lim = t.file == kSix ? kSixLimit : kFiveLimit;
    auto it = limitOf.find(t.design);
    if (it == limitOf.end()) limitOf[t.design] = lim;
    else it->second = std::max(it->second, lim);
  }
  std::vector<Design> jobs;
  for (const auto& [d, lim] : limitOf)
  {
    bool take = !selected || (onlySymmetric && useSymmetry(d));
    for (const std::string& o : only) take = take || d.key().find(o) != std::string::npos;
    if (take) jobs.push_back(d);
  }
  // Longest first keeps the threads busy to the end.
  std::stable_sort(jobs.begin(), jobs.end(), [](const Design& x, const Design& y) {
    return gBinom[x.v][x.t] * swapWork(x) > gBinom[y.v][y.t] * swapWork(y);
  });

  if (!fromDir.empty()) {
    for (const Design& d : jobs)
      for (const auto& t : tables) {
        if (t.design < d || d < t.design || t.bankers) continue;
        std::vector<std::vector<int>> rows;
        if (!readTable(fromDir + "/" + kFileNames[t.file], t.name, t.file == kSix ? 6 : 5, rows)) return 1;
        std::vector<Mask> tickets;
        for (const auto& row : rows) {
          Mask m = 0;
          for (int x : row) m |= Mask(1) << (x - 1);
          tickets.push_back(m);
        }
        if (!tickets.empty()) gReadBack[d] = std::move(tickets);
        break;
      }
  }
  std::map<Design, Result> results;
  std::mutex mu;
  std::atomic<size_t> nextJob{0};
  const auto t0 = std::chrono::steady_clock::now();
  auto worker = [&]() {
    for (;;) {
      const size_t j = nextJob++;
      if (j >= jobs.size()) return;
      const Design d = jobs[j];
      const auto st = std::chrono::steady_clock::now();
      Result r = solve(d, limitOf[d], effort, capSeconds);
      const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - st).count();
      std::lock_guard<std::mutex> lock(mu);
      std::fprintf(stderr, "[%6.0fs] %-16s %-18s start %6llu -> %6zu (bound %llu, %.1fs%s)\n",
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), d.key().c_str(), r.how.c_str(),
                   static_cast<unsigned long long>(r.startSize), r.tickets.size(), static_cast<unsigned long long>(r.lowerBound), secs,
                   r.capHit ? ", cut by cap" : "");
      results[d] = std::move(r);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(worker);
  for (auto& th : pool) th.join();

  // Summary: every table with its size, the bound and the best published size where known.
  const auto known = bestKnown();
  std::printf("| File | Table | Wheel | Rows | Lower bound | Best known | Note |\n|---|---|---|---|---|---|---|\n");
  bool anyCap = false;
  for (const auto& t : tables) {
    auto it = results.find(t.design);
    if (it == results.end()) continue;
    const Result& r = it->second;
    anyCap = anyCap || r.capHit;
    std::string wheel = t.design.key();
    if (t.bankers) wheel = std::to_string(t.bankers) + " bankers + " + wheel;
    const auto kn = known.find(t.design);
    std::string bk = kn == known.end() ? "-" : std::to_string(kn->second);
    std::string note;
    if (r.tickets.empty()) note = "not shipped (" + r.how + ")";
    else if (kn != known.end() && static_cast<int>(r.tickets.size()) > kn->second) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "+%.1f%%", 100.0 * (static_cast<double>(r.tickets.size()) / kn->second - 1.0));
      note = buf;
    } else if (r.tickets.size() == r.lowerBound) note = "optimal";
    std::printf("| %s | %s | %s | %s | %llu | %s | %s |\n", kFileNames[t.file], t.name.c_str(), wheel.c_str(),
                r.tickets.empty() ? "-" : std::to_string(r.tickets.size()).c_str(), static_cast<unsigned long long>(r.lowerBound),
                bk.c_str(), note.c_str());
  }
  if (anyCap) std::printf("\nSome wheels were cut short by --cap-seconds; this run is not reproducible.\n");

  if (selected && updateDir.empty()) return 0;
  if (!updateDir.empty()) outDir = updateDir;
  std::filesystem::create_directories(outDir);
  bool ok = true;
  for (int f = 0; f < 4; ++f) {
    std::vector<std::pair<std::string, std::vector<std::vector<int>>>> content;
    for (const auto& t : tables) {
      if (t.file != f) continue;
      const auto it = results.find(t.design);
      if (it == results.end()) {
        std::vector<std::vector<int>> rows;
        if (!readTable(outDir + "/" + kFileNames[f], t.name, f == kSix ? 6 : 5, rows)) return 1;
        if (!rows.empty()) content.emplace_back(t.name, std::move(rows));
        continue;
      }
      const Result& r = it->second;
      if (r.tickets.empty()) continue;
      content.emplace_back(t.name, rowsOf(t, r.tickets));
    }
    ok = writeFile(outDir + "/" + kFileNames[f], content, f == kSix ? 6 : 5) && ok;
  }
  return ok ? 0 : 1;
}
