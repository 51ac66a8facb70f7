/*
 * Turns the header's list into the definitions its extern declarations refer to.
 */
#include "platform/docs/model/container_instantiations.h"

#define ZD_DEFINE_INSTANTIATION(...) template __VA_ARGS__;
ZD_SHARED_INSTANTIATIONS(ZD_DEFINE_INSTANTIATION)
#undef ZD_DEFINE_INSTANTIATION
