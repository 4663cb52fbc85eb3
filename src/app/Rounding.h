#pragma once

namespace zelta::app {

// Point values to one decimal, halves away from zero, judged on the decimal value the user
// sees: 0.25 -> 0.3, 0.35 -> 0.4 (although 0.35 as a double lies just below 0.35),
// 86.25 -> 86.3, -0.25 -> -0.3. Noise of float sums in the 16th digit does not count.
double RoundToTenth(double value);

// A final score used as a whole number (grade lookups, pay generation): halves to even, again
// on the decimal value: 88.5 -> 88, 89.5 -> 90, 88.51 -> 89.
int RoundGradeScore(double score);

}  // namespace zelta::app
