/*
 * Reduces repeated measurements to medians, ranges and per-round ratios; RatioWithSpread joins the
 * other three into one text.
 */
#include "Stats.h"

#include <algorithm>
#include <cstdio>

// Sorts its own copy, so the caller's order stays. For {4, 1, 3, 2} it averages elements 1 and 2
// of the sorted values, giving 2.5.
double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Spread(const std::vector<double>& v, double scale, int decimals) {
    if (v.empty())
        return "-";
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f–%.*f", decimals, *lo * scale, decimals, *hi * scale);
    return buf;
}

std::vector<double> PairRatios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    // Stops at the shorter list and skips pairs whose b is not positive, so r may hold fewer
    // values than either list.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0)
            r.push_back(a[i] / b[i]);
    return r;
}

std::string RatioWithSpread(const std::vector<double>& a, const std::vector<double>& b) {
    const std::vector<double> r = PairRatios(a, b);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.2f (%s over %zu rounds)", Median(r), Spread(r).c_str(),
                  r.size());
    return buf;
}
