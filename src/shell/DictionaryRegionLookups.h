#pragma once
// The region tree's look-ups answered by the open dictionary: the counties of a prefecture and the
// full name of a code.
#include "shell/RegionTree.h"

struct AppState;

// The look-ups read state.DictConnection when they are called; `state` must outlive them.
RegionLookups DictionaryRegionLookups(const AppState& state);
