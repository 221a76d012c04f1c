#pragma once
// Whether two files hold the same bytes, read through their open descriptors from the start (their
// offsets are left as they are).
namespace core {

// The open files `a` and `b` hold the same bytes: the same size, and every byte alike up to the end of
// both. False where either cannot be read.
bool sameBytes(int a, int b);

}  // namespace core
