#pragma once
// The achievements module `gn` lives with the online services:
// runtime/online/gn.h. This header only forwards there, for the files that
// still include it by its old place.
#include "runtime/online/gn.h"
