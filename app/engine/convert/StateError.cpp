#include "app/engine/convert/MCStates.h"

namespace tw::engine {

namespace {

bool Take(MCError& into, const MCError& from) {
  if (from.message.empty()) return false;
  into = from;
  return true;
}

}  // namespace

int32_t StateError::StateHandle(MCStateMachine* m) {
  MCError& e = m->error;
  bool found = m->demuxer && Take(e, m->demuxer->error);
  for (int i = 0; i < kMCSlots && !found; ++i) {
    found = m->decoders[i] && Take(e, m->decoders[i]->error);
  }
  for (int i = 0; i < kMCSlots && !found && e.code == 0; ++i) {
    found = m->encoders[i] && Take(e, m->encoders[i]->error);
  }
  if (!found) found = m->muxer && Take(e, m->muxer->error);
  if (!found) found = m->videoConverter && Take(e, m->videoConverter->error);
  if (!found) found = m->audioConverter && Take(e, m->audioConverter->error);
  if (e.code == 0) {
    // Every way into this state has a cause; one that left no record still
    // must not pass for success.
    e.Set(AVERROR_UNKNOWN, "StateError::StateHandle");
  }
  next = MC_STATE_STOP;
  return e.code;
}

}  // namespace tw::engine
