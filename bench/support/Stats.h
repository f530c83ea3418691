#pragma once

#include <string>
#include <vector>

// Medians and spreads of repeated measurements, for the benchmarks' printed figures.

// The middle value (the mean of the two middle ones for an even count).
double Median(std::vector<double> v);

// "min–max" of the values, each multiplied by scale and printed with the given decimals.
std::string Spread(const std::vector<double>& v, double scale = 1.0, int decimals = 2);

// The ratio of each pair a[i] / b[i], measured side by side in the same round; the median of
// these and their spread say more than the ratio of two medians on a busy machine.
std::vector<double> PairRatios(const std::vector<double>& a, const std::vector<double>& b);

// "median (min–max over N rounds)" of the per-round ratios a[i] / b[i].
std::string RatioWithSpread(const std::vector<double>& a, const std::vector<double>& b);
