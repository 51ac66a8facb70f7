#pragma once
#include "features/b/y.h"
