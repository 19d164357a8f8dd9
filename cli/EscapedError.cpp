/*
 * Rethrows an escaped exception so that the first matching handler picks its exit status and its
 * one line of text; floating-point errors and refused threads have handlers of their own, ahead of
 * the internal errors.
 */
#include "cli/EscapedError.h"

#include <new>

#include "cli/Complaint.h"
#include "command/Messages.h"
#include "model/FloatArithmetic.h"
#include "threads/Workers.h"

namespace quorsel {

TEscapedError ReportEscapedError(const std::exception_ptr& error) {
  const std::string internal = ComplaintLine("internal error: ");
  try {
    std::rethrow_exception(error);
  } catch (const TFloatError& fault) {
    return {kFloatErrorStatus, ErrorReportText(FaultText(fault.Fault()))};
  } catch (const TThreadsUnavailable& refused) {
    return {kNoThreadStatus, ComplaintLine(refused.what())};
  } catch (const std::bad_alloc&) {
    // Derives from std::exception, so this handler must stand before the general one.
    return {kInternalErrorStatus, internal + "out of memory"};
  } catch (const std::exception& other) {
    return {kInternalErrorStatus, internal + other.what()};
  } catch (...) {
    return {kInternalErrorStatus, internal + "an exception of unknown type"};
  }
}

}  // namespace quorsel
