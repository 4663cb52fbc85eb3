/*
 * Pins the two rounding rules of the app layer. RoundToTenth rounds to one decimal with halves
 * going away from zero, and RoundGradeScore rounds to a whole number with halves going to even.
 * Both judge the half on the decimal value as written, so 2.675 or 7.5 * 0.3, whose doubles fall
 * just below the half, still round as halves.
 */
#include <gtest/gtest.h>

#include "app/Rounding.h"

using zelta::app::RoundGradeScore;
using zelta::app::RoundToTenth;

struct TenthCase {
    double in;
    double out;
};

TEST(RoundToTenth, HalvesAwayFromZeroOnTheDecimalValue) {
    const TenthCase cases[] = {
        {0.25, 0.3},      {0.35, 0.4},       {86.25, 86.3},
        {0.05, 0.1},      {0.15, 0.2},       {1.45, 1.5},
        {2.675, 2.7},     {0.24, 0.2},       {0.249, 0.2},
        {0.26, 0.3},      {86.2, 86.2},      {100, 100},
        {0, 0},           {-0.25, -0.3},     {-0.35, -0.4},
        {-0.24, -0.2},    {0.04, 0},         {12.949, 12.9},
        {99.95, 100},     {0.1 + 0.15, 0.3},  // float sum noise below 0.25 still rounds up
        {7.5 * 0.3, 2.3},                     // 2.25 computed as 2.2499999...
        {0.00001, 0},
    };
    for (const TenthCase& c : cases)
        EXPECT_DOUBLE_EQ(RoundToTenth(c.in), c.out) << "input " << c.in;
}

struct WholeCase {
    double in;
    int out;
};

TEST(RoundGradeScore, HalvesToEvenOnTheDecimalValue) {
    // 88.5 goes down to 88 and 89.5 goes up to 90, because each half goes to its even neighbour;
    // 88.51 is past the half and goes to 89.
    const WholeCase cases[] = {
        {88.5, 88},  {89.5, 90}, {90.5, 90},   {0.5, 0},         {1.5, 2}, {88.51, 89},
        {88.49, 88}, {88.4, 88}, {88.6, 89},   {90, 90},         {0, 0},   {100, 100},
        {-0.5, 0},   {-1.5, -2}, {-88.6, -89}, {89.4 + 0.1, 90},  // 89.5 arriving with float noise
                                                                  // is still a half
    };
    for (const WholeCase& c : cases) EXPECT_EQ(RoundGradeScore(c.in), c.out) << "input " << c.in;
}
