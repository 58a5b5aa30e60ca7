// Exception to error-record conversion shared by every entry.

#include "plugin/ErrorConversion.hpp"

#include <mutex>
#include <new>
#include <string_view>
#include <unordered_set>

namespace XMP_PLUGIN {

namespace {

// Every distinct message text once, for as long as the library is loaded: a host may keep a
// record (or an error built on its pointer) across any number of later calls, on any thread.
class MessageStore {
public:
    const char* Keep(std::string_view text)
    {
        std::lock_guard lock(mutex_);
        if (const auto found = texts_.find(text); found != texts_.end())
            return found->c_str();
        if (bytes_ + text.size() > kKeptMessageBytes)
            return kMessageNotKept;
        bytes_ += text.size() + 1;
        return texts_.emplace(text).first->c_str(); // node-based: the text never moves
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::mutex mutex_;
    std::unordered_set<std::string, Hash, std::equal_to<>> texts_;
    std::size_t bytes_ = 0;
};

MessageStore& Store()
{
    static MessageStore store; // freed when the library is unloaded
    return store;
}

} // namespace

const char* KeepMessageText(const char* text)
{
    return Store().Keep(text != nullptr ? std::string_view(text) : std::string_view());
}

void ConvertCurrentException(ErrorRecord* record) noexcept
{
    try {
        throw;
    } catch (const XMP_Error& error) {
        record->code = error.GetID();
        // A message built at run time dies with the last copy of the error.
        try {
            record->message = KeepMessageText(error.GetErrMsg());
        } catch (...) {
            record->message = kUnknownExceptionMessage;
        }
    } catch (const std::bad_alloc&) {
        // Copying the text could fail as well; the literal needs no memory.
        record->message = "std::bad_alloc";
    } catch (const std::exception& error) {
        try {
            record->message = KeepMessageText(error.what());
        } catch (...) {
            record->message = kUnknownExceptionMessage;
        }
    } catch (...) {
        record->message = kUnknownExceptionMessage;
    }
}

} // namespace XMP_PLUGIN
