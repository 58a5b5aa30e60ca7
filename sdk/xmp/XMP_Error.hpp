#pragma once
// The one exception type raised inside the plug-in and its substitutes: a code, a message
// and whether the error notifier has already reported it. Thrown by value, caught by reference.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

class XMP_Error {
public:
    // A string literal: no copy is made. Only an array binds here, so a pointer into a
    // temporary (an exception's what()) is never kept: a pointer takes the next form.
    template <std::size_t N>
    XMP_Error(std::int32_t id, const char (&literal)[N]) noexcept : id_(id), message_(literal)
    {
    }

    // Any other C string is copied; a null one reads as empty.
    template <class Text>
        requires std::same_as<std::remove_cvref_t<Text>, const char*> ||
                 std::same_as<std::remove_cvref_t<Text>, char*>
    XMP_Error(std::int32_t id, Text&& text) : XMP_Error(id, std::string(text ? text : ""))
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
    kXMPErr_BadSchema = 101,      // unknown namespace or prefix
    kXMPErr_BadXPath = 102,       // malformed property path, or a path through the wrong kind of node
    kXMPErr_BadOptions = 103,     // option bits that do not fit the operation
    kXMPErr_BadIndex = 104,       // array index out of range
    kXMPErr_BadValue = 106,       // text that does not convert to the asked type, or a bad value
    kXMPErr_BadSerialize = 107,   // the data model cannot be written as asked
    kXMPErr_BadXML = 201,         // the packet is not well-formed XML
    kXMPErr_BadRDF = 202,         // well-formed XML but not the RDF that XMP allows
    kXMPErr_BadXMP = 203,         // RDF that breaks the XMP data model
    kXMPErr_BadUnicode = 206,     // invalid UTF-8, UTF-16 or UTF-32
    kXMPErr_FilePermission = 112,
    kXMPErr_DiskSpace = 113,
    kXMPErr_ReadError = 114,
    kXMPErr_WriteError = 115,
    kXMPErr_FilePathNotAFile = 117,
};
