#pragma once

// The content panel's fixed logical size. The layout is computed for it alone; the
// window scales the whole panel to its own width.
namespace ContentSize
{
constexpr int width = 960;
constexpr int height = 732;
} // namespace ContentSize
