#pragma once
#include "features/a/x.h"
