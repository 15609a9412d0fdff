#pragma once
// The chain of interfaces is closed: interface 0 follows the last one. Every walk around it
// goes through this one helper so the wrap-around is written once.

namespace kestrova {

// i taken around a closed chain of `count` interfaces (count > 0); works for any int i.
inline int WrapIndex(int i, int count) {
  int r = i % count;
  return r < 0 ? r + count : r;
}

}  // namespace kestrova
