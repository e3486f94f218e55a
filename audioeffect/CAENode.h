// One effect's place in a chain.
#pragma once

#include "audioeffect/include/twAudioEffect.h"

#include <memory>

struct CAENode {
  int input = 0;  // index under which this node's output enters the next effect
  IAEEffect* effect = nullptr;
  std::shared_ptr<CAENode> next;
};
