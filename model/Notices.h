// What a calculation tells the user, as codes: why it gives no result, or what it points out
// before it goes on, with the figure that the words need. The words themselves are the command
// layer's (command/Messages.h); the model holds none. Standard library only.
#pragma once

namespace quorsel {

enum class TReason {
  // ChcePocetTypu goes on after it: the planned corpus has fewer tokens than the current one.
  PlannedBelowCurrent,
  // ChcePocetTokenu stopped at the growth cap before the types were reached; the figure is the
  // cap, written in the user's number format.
  TypesBeyondCap,
  // No result: a growth to a planned size from 2^53 tokens on would never end.
  EndlessGrowth,
  // No result: no frequency satisfies the condition, however high it is.
  NoFrequency,
  // No result: the frequency would be higher than the highest 32-bit integer.
  FrequencyBeyondRange,
  // ChceFrekvenci's answer stands, but no corpus of the planned size can hold it: its types, each
  // occurring at least that often, need more tokens than the planned corpus has. The figure is
  // the frequency times the types.
  FrequencyBeyondTokens,
  // ChceFrekvenci's answer stands, but the planned corpus has fewer types in all than were asked
  // for; the figure is the model's types at the planned size.
  FewerTypesInAll,
};

// Whether a notice remarks on an answer that stands: shown beside the answer rather than before
// it.
constexpr bool IsAnswerRemark(TReason reason) {
  return reason == TReason::FrequencyBeyondTokens || reason == TReason::FewerTypesInAll;
}

struct TNotice {
  TReason Reason;
  double Figure = 0.0;  // the figure the words name, 0 for a reason that names none

  friend bool operator==(const TNotice&, const TNotice&) = default;
};

}  // namespace quorsel
