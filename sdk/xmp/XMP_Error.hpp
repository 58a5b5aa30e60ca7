#pragma once
// The one exception type raised inside the plug-in and its substitutes: a code, a message
// and whether the error notifier has already reported it. Thrown by value, caught by reference.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class XMP_Error {
public:
    // A message with static storage (a literal): no copy is made.
    XMP_Error(std::int32_t id, const char* staticMessage) noexcept
        : id_(id), message_(staticMessage ? staticMessage : "")
    {
    }

    // A message built at run time: the error owns it, and every copy of the error shares it,
    // so the pointer from GetErrMsg stays valid as long as one copy lives.
    XMP_Error(std::int32_t id, std::string message)
        : id_(id), owned_(std::make_shared<const std::string>(std::move(message))),
          message_(owned_->c_str())
    {
    }

    std::int32_t GetID() const noexcept { return id_; }
    const char* GetErrMsg() const noexcept { return message_; }
    bool IsNotified() const noexcept { return notified_; }
    void SetNotified() noexcept { notified_ = true; }

private:
    std::int32_t id_;
    std::shared_ptr<const std::string> owned_;
    const char* message_;
    bool notified_ = false;
};

// Error codes that more than one layer raises.
enum : std::int32_t {
    kXMPErr_BadParam = 4,
    kXMPErr_EnforceFailure = 7,
    kXMPErr_InternalFailure = 9,
    kXMPErr_ExternalFailure = 11,
    kXMPErr_FilePermission = 112,
    kXMPErr_DiskSpace = 113,
    kXMPErr_ReadError = 114,
    kXMPErr_WriteError = 115,
    kXMPErr_FilePathNotAFile = 117,
};
