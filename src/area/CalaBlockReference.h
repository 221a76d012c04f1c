#pragma once
// The block calculation done the plain way: one byte per 15" cell, every edge of a polygon crossed
// with every sample line of every row, every column of a row visited for an excluded region, and
// the blocks found by looking at their cells. Same rules and results as CalculateBlocks, which is
// the one the program uses; this one is kept as the yardstick for its tests and benchmark.
#include "area/CalaBlock.h"

BlockResult CalculateBlocksReference(const QString& text);
