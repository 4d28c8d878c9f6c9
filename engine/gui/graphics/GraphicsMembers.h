#pragma once

// The member tables of the graphics classes (one file each for the canvas
// and the bitmap; the small classes' in GraphicsModule.cpp).

#include "engine/modules/ClassMember.h"

#include <span>

namespace mb::graphics_rtti {

std::span<const ClassMember> canvasMembers();
std::span<const ClassMember> bitmapMembers();

} // namespace mb::graphics_rtti
