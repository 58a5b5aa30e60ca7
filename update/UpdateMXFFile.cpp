/*
 * Carries one store from opening the file to a result the host can read. UpdateMXFFileDetailed
 * opens a session, has PlanMXFUpdate work out the whole change, and passes control to
 * WritePlanThroughSession only for an in-place or footer result. Exceptions from these steps end
 * there as a Failed outcome with a cause. UpdateMXFFile reduces that outcome to a boolean.
 */
#include "update/UpdateMXFFile.hpp"

#include "mxfaccess/MXFFileSession.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "update/SessionPatchTarget.hpp"
#include "update/UpdatePlan.hpp"

#include <exception>

namespace XMP_PLUGIN {

void WritePlanThroughSession(MXFFileSession& session, const UpdatePlan& plan)
{
    // A plan may consist of a truncation alone, so an empty patch list does not by itself mean
    // there is nothing to do.
    if (plan.writes.patches.empty() && !plan.writes.truncateTo) return;
    session.VerifyUnchanged();
    SessionPatchTarget target(session.Handle());
    try {
        ApplyWritePlan(plan.writes, target);
    } catch (...) {
        // Some patches may already be in the file, so the session has to drop its loaded state on
        // failure too.
        session.AfterWrite();
        throw;
    }
    session.AfterWrite();
}

UpdateOutcome UpdateMXFFileDetailed(const char* mediaPathUtf8, std::string_view packet) noexcept
{
    UpdateOutcome outcome;
    bool writing = false;
    try {
        MXFFileSession session(mediaPathUtf8 ? mediaPathUtf8 : "", true);
        // Both sizes start equal, so a planning failure reports an unchanged size.
        outcome.fileSizeBefore = outcome.fileSizeAfter = session.FileSize();
        const UpdatePlan plan = PlanMXFUpdate(session, packet);
        outcome.fileSizeAfter = plan.fileSizeAfter;
        switch (plan.result) {
        // The outcome already starts as NotMaintained.
        case UpdateResult::NotMaintained: return outcome;
        case UpdateResult::Unchanged: outcome.result = UpdateOutcome::Result::Unchanged; return outcome;
        case UpdateResult::InPlace: outcome.result = UpdateOutcome::Result::InPlace; break;
        case UpdateResult::Footer: outcome.result = UpdateOutcome::Result::Footer; break;
        }
        writing = true;
        WritePlanThroughSession(session, plan);
        // Reached only when the write returned, so a failed outcome keeps zero here.
        outcome.bytesWritten = plan.bytesToWrite();
    } catch (const XMP_Error& e) {
        // Replaces the InPlace or Footer result that was set before writing began.
        outcome.result = UpdateOutcome::Result::Failed;
        outcome.failedWhileWriting = writing;
        outcome.cause = e.GetErrMsg();
    } catch (const std::exception& e) {
        outcome.result = UpdateOutcome::Result::Failed;
        outcome.failedWhileWriting = writing;
        outcome.cause = e.what();
    } catch (...) {
        outcome.result = UpdateOutcome::Result::Failed;
        outcome.failedWhileWriting = writing;
        outcome.cause = "unexpected failure";
    }
    return outcome;
}

// False covers Unchanged and NotMaintained as well as Failed; callers that must tell them apart
// need the detailed form.
bool UpdateMXFFile(const void* /*fileReferenceHolder*/, const char* mediaPathUtf8, bool /*safeUpdate*/,
                   const std::string& packet) noexcept
{
    const auto outcome = UpdateMXFFileDetailed(mediaPathUtf8, packet);
    return outcome.result == UpdateOutcome::Result::InPlace || outcome.result == UpdateOutcome::Result::Footer;
}

} // namespace XMP_PLUGIN
