/*
 * Defines the colours as inline constants, so the files that include it share one object per
 * colour. The values are 0xAARRGGBB and fully opaque; drawing code makes its translucent tints
 * from them with withAlpha or withMultipliedAlpha, which return a changed copy and leave the
 * constant alone.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's fixed colours. well and stripBg share a value but keep one name per role.
namespace Palette
{
inline const juce::Colour windowBg   { 0xff180d17 };
inline const juce::Colour stripBg    { 0xff0f070e };
inline const juce::Colour well       { 0xff0f070e };
inline const juce::Colour panel      { 0xff241a23 };
inline const juce::Colour raised     { 0xff2d2030 };
inline const juce::Colour outline    { 0xff31242f };
inline const juce::Colour textMuted  { 0xff6e5f6b };
inline const juce::Colour textSoft   { 0xffb0a3ad };
inline const juce::Colour cream      { 0xfff7f3eb };
inline const juce::Colour gold       { 0xffe9b94d };
inline const juce::Colour goldDark   { 0xffba8323 };
inline const juce::Colour pink       { 0xffef45a0 };
inline const juce::Colour pinkDark   { 0xffca2986 };
inline const juce::Colour purple     { 0xff6f2eac };
inline const juce::Colour orange     { 0xfff5793a };
inline const juce::Colour orangeDark { 0xffc2551f };
} // namespace Palette
