/*
 * Builds effect chains out of nodes: chains_ maps a chain id to its head effect, and nodes_ maps
 * each effect to a node whose next pointer links it to the following effect. Samples enter a
 * chain's head through PushSamples and are moved from node to node by MoveSamples through one
 * reused scratch buffer; output is pulled from the tail of the first chain in chains_. Configure
 * hands each effect's output format to the next one as input and appends a resampler when the end
 * does not match the target. Clear deletes every effect reached from a chain head.
 */
#include "audioeffect/CAELinker.h"

#include "audioeffect/CEffectRsmpl.h"
#include "audioeffect/SampleBuffer.h"

#include <algorithm>

CAELinker::~CAELinker() {
  // Effects are disabled first, so their flushed samples move down the chains before Clear deletes
  // them.
  CAELinker::EnableAll(false);
  CAELinker::Clear();
}

std::shared_ptr<CAENode> CAELinker::NodeOf(IAEEffect* effect) const {
  auto it = nodes_.find(effect);
  return it == nodes_.end() ? nullptr : it->second;
}

std::shared_ptr<CAENode> CAELinker::NewNode(IAEEffect* effect, int input) {
  auto node = std::make_shared<CAENode>();
  node->input = input;
  node->effect = effect;
  // A node already registered for this effect is replaced in nodes_.
  nodes_[effect] = node;
  return node;
}

IAEEffect* CAELinker::TailOf(int chain) const {
  auto it = chains_.find(chain);
  if (it == chains_.end()) return nullptr;
  auto node = NodeOf(it->second);
  if (!node) return nullptr;
  while (node->next) node = node->next;
  return node->effect;
}

IAEEffect* CAELinker::FirstTail() const {
  return chains_.empty() ? nullptr : TailOf(chains_.begin()->first);
}

void CAELinker::SetHead(int chain, IAEEffect* effect) {
  // The previous head, if any, is not linked to the new one.
  NewNode(effect, 0);
  chains_[chain] = effect;
}

IAEEffect* CAELinker::GetHead(int chain) {
  auto it = chains_.find(chain);
  return it == chains_.end() ? nullptr : it->second;
}

void CAELinker::Link(int input, IAEEffect* from, IAEEffect* to) {
  auto from_node = NodeOf(from);
  if (!from_node) from_node = NewNode(from, 0);
  auto to_node = NodeOf(to);
  if (!to_node) to_node = NewNode(to, 0);
  // from's input and next are overwritten, so any earlier link from it is dropped.
  from_node->input = input;
  from_node->next = to_node;
}

void CAELinker::Unlink(IAEEffect* prev, IAEEffect* effect) {
  if (auto prev_node = NodeOf(prev)) prev_node->next.reset();
  auto node = NodeOf(effect);
  // The walk removes the effect and every effect after it from nodes_; the effects themselves are
  // not deleted here.
  while (node) {
    nodes_.erase(node->effect);
    node = node->next;
  }
}

int CAELinker::Append(int chain, IAEEffect* effect) {
  if (!effect) return -1;
  auto node = std::make_shared<CAENode>();
  node->input = chain;
  node->effect = effect;
  auto it = chains_.find(chain);
  // A new chain's first effect becomes its head; otherwise the walk from the head finds the tail
  // to attach to.
  if (it == chains_.end()) {
    chains_[chain] = effect;
  } else if (auto last = NodeOf(it->second)) {
    while (last->next) last = last->next;
    last->next = node;
  }
  nodes_[effect] = node;
  return 0;
}

int CAELinker::GetCount(int chain) {
  auto it = chains_.find(chain);
  if (it == chains_.end()) return 0;
  int count = 0;
  for (auto node = NodeOf(it->second); node; node = node->next) ++count;
  return count;
}

int CAELinker::Configure(int chain, AESmplFmt in_fmt, int in_channels, int in_rate,
                         AESmplFmt out_fmt, int out_channels, int out_rate) {
  int channels = in_channels;
  int rate = in_rate;
  AESmplFmt fmt = in_fmt;
  IAEEffect* tail = nullptr;
  auto it = chains_.find(chain);
  if (it != chains_.end()) {
    // Each effect's input is set from the previous effect's output, starting from the chain input,
    // so after the loop channels, rate and fmt describe what the chain produces.
    for (auto node = NodeOf(it->second); node; node = node->next) {
      IAEEffect* effect = node->effect;
      effect->SetInChannels(channels, 0);
      effect->SetInSampleRate(rate, 0);
      effect->SetInSampleFmt(fmt, 0);
      channels = effect->GetOutChannels();
      rate = effect->GetOutSampleRate();
      fmt = effect->GetOutSampleFmt();
      tail = effect;
    }
  }
  const int target_channels = out_channels < 1 ? in_channels : out_channels;
  const int target_rate = out_rate < 1 ? in_rate : out_rate;
  const AESmplFmt target_fmt = out_fmt < 0 ? in_fmt : out_fmt;
  // An empty chain has no tail and always gets a converter, even when its input already equals the
  // target. Example: 44100 Hz stereo in, out_rate 48000, effects that keep 44100 Hz: the rates
  // differ, so a resampler to 48000 Hz is appended.
  if (tail && fmt == target_fmt && channels == target_channels && rate == target_rate) return 0;

  auto converter = std::make_unique<CEffectRsmpl>();
  converter->SetInChannels(channels, 0);
  converter->SetInSampleRate(rate, 0);
  converter->SetInSampleFmt(fmt, 0);
  IAEArg* args = converter->GetArg();
  args->SetArg("chnl_out", static_cast<int32_t>(target_channels));
  args->SetArg("smplr_out", static_cast<int32_t>(target_rate));
  args->SetArg("fmt_out", static_cast<int32_t>(target_fmt));
  // The linker takes the converter; Clear deletes it along with the other effects.
  Append(chain, converter.release());
  return 0;
}

int CAELinker::MoveSamples(const CAENode& sender, const CAENode& receiver) {
  IAEEffect* from = sender.effect;
  IAEEffect* to = receiver.effect;
  if (!from || !to) return 0;
  // One second of samples per step.
  const int chunk = from->GetInSampleRate(0);
  if (chunk < 1) return 0;
  // The buffer is shaped for the sender's output channels and the receiver's input format, with
  // room for one chunk.
  AESmplBuf buffer = ScratchFor(from->GetOutChannels(), chunk, to->GetInSampleFmt(0));
  if (!buffer) return 0;
  int sum = 0;
  for (int available = from->GetAvailableSamples(); available >= 1;
       available = from->GetAvailableSamples()) {
    // Example: at 48000 Hz with 100000 samples waiting, the pulls take 48000, 48000 and then 4000.
    const int pulled = from->PullSamples(buffer, std::min(chunk, available));
    // A failed or empty pull ends the move, and its value is returned in place of the sum.
    if (pulled <= 0) return pulled;
    sum += to->PushSamples(buffer, pulled, sender.input);
  }
  return sum;
}

AESmplBuf CAELinker::ScratchFor(int channels, int frames, AESmplFmt fmt) {
  // The buffer is rebuilt only when channels or format change or more frames are needed, so for a
  // fixed shape it only grows.
  if (!scratch_.buffer || scratch_.channels != channels || scratch_.frames < frames ||
      scratch_.fmt != fmt) {
    scratch_.buffer.reset(ae::NewBuffer(channels, frames, fmt));
    scratch_.channels = channels;
    scratch_.frames = frames;
    scratch_.fmt = fmt;
  }
  return scratch_.buffer.get();
}

int CAELinker::PushSamples(int chain, AESmplBuf buffer, int nb_samples) {
  auto it = chains_.find(chain);
  if (it == chains_.end()) return -1;
  auto node = NodeOf(it->second);
  if (!node) return -1;
  // The head always gets input index 0, and its result, not what reached the tail, is returned.
  const int taken = node->effect->PushSamples(buffer, nb_samples, 0);
  for (; node->next; node = node->next) {
    // The cascade stops at the first step that moves nothing, leaving later effects with what they
    // already held.
    if (MoveSamples(*node, *node->next) <= 0) break;
  }
  return taken;
}

int CAELinker::GetAvailableSamples() {
  // Only the first chain's tail is read; the output of other chains stays in their tails.
  IAEEffect* tail = FirstTail();
  return tail ? tail->GetAvailableSamples() : 0;
}

int CAELinker::PullSamples(AESmplBuf buffer, int nb_samples) {
  IAEEffect* tail = FirstTail();
  return tail ? tail->PullSamples(buffer, nb_samples) : 0;
}

int CAELinker::EnableAll(bool on) {
  // Every effect is still switched, so a chain that ends flushes all of it;
  // the first refusal is the answer.
  int first_error = 0;
  for (auto& [id, head] : chains_) {
    for (auto node = NodeOf(head); node; node = node->next) {
      const int error = node->effect->Enable(on);
      if (error < 0 && first_error == 0) first_error = error;
      if (!on && node->next) {
        // The end of stream travels down: what this effect flushed reaches
        // the next one before that one flushes.
        MoveSamples(*node, *node->next);
        // Reset comes after the move, so this effect is emptied only once its flushed samples have
        // reached the next one.
        node->effect->Reset();
      }
    }
  }
  return first_error;
}

void CAELinker::Clear() {
  for (auto& [id, head] : chains_) {
    auto node = NodeOf(head);
    while (node) {
      auto next = node->next;
      // An effect reached twice is deleted once.
      if (nodes_.erase(node->effect) > 0) delete node->effect;
      node = next;
    }
  }
  // Both maps are emptied, including nodes_ entries not reached from any head.
  chains_.clear();
  nodes_.clear();
}
