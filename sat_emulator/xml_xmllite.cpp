// XmlLite reader of the emulator (Windows): the tree of xml_document.h, read with the pull
// parser that is part of every Windows since XP SP3. MinGW-w64 ships the header but no import
// library, so CreateXmlReader is taken from xmllite.dll at run time.

#include "xml_document.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <initguid.h>
#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <cwchar>

namespace satemu {

namespace {

using CreateReaderFn = HRESULT(WINAPI *)(REFIID, void **, IMalloc *);

// Looks the function up once and remembers the outcome, null included, in which case parseXml
// returns null for any document. The module is never unloaded, because the pointer stays in use.
CreateReaderFn createReader()
{
    static const CreateReaderFn fn = [] {
        HMODULE module = LoadLibraryExW(L"xmllite.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!module) // systems without the restricted search flag
            module = LoadLibraryW(L"xmllite.dll");
        return module ? reinterpret_cast<CreateReaderFn>(reinterpret_cast<void *>(GetProcAddress(module, "CreateXmlReader"))) : nullptr;
    }();
    return fn;
}

// Owns one COM reference and releases it at the end of the scope, so the early returns in parseXml
// need no clean-up of their own. A null pointer is left alone.
template<typename T>
struct Com {
    T *p = nullptr;
    ~Com()
    {
        if (p)
            p->Release();
    }
    T *operator->() const { return p; }
};

std::string narrow(const wchar_t *text, UINT length)
{
    if (!text || length == 0)
        return {};
    // The first call only measures the UTF-8 size and the second fills the buffer. As length is
    // passed explicitly, no terminator is counted: "é" is one wide character and gives two bytes.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, int(length), out.data(), n, nullptr, nullptr);
    return out;
}

// XmlLite presents xmlns declarations as ordinary attributes. They are recognised by their
// reserved namespace and skipped, so that the tree matches the one the libxml2 reader builds.
bool isNamespaceDeclaration(IXmlReader *reader)
{
    const wchar_t *uri = nullptr;
    UINT length = 0;
    return SUCCEEDED(reader->GetNamespaceUri(&uri, &length)) && uri
        && std::wcscmp(uri, L"http://www.w3.org/2000/xmlns/") == 0;
}

// Name and attributes of the element the reader stands on.
bool readElement(IXmlReader *reader, XmlElement &out)
{
    const wchar_t *text = nullptr;
    UINT length = 0;
    if (FAILED(reader->GetLocalName(&text, &length)))
        return false;
    out.name = narrow(text, length);
    // Running out of attributes is reported as S_FALSE, which is a success code, so the loop must
    // compare with S_OK and not use SUCCEEDED.
    for (HRESULT hr = reader->MoveToFirstAttribute(); hr == S_OK; hr = reader->MoveToNextAttribute()) {
        if (isNamespaceDeclaration(reader))
            continue;
        const wchar_t *value = nullptr;
        UINT valueLength = 0;
        if (FAILED(reader->GetLocalName(&text, &length)) || FAILED(reader->GetValue(&value, &valueLength)))
            return false;
        out.attributes.emplace_back(narrow(text, length), narrow(value, valueLength));
    }
    // The attribute loop leaves the reader on an attribute; this puts it back on the element that
    // owns it.
    return SUCCEEDED(reader->MoveToElement());
}

} // namespace

std::unique_ptr<XmlElement> parseXml(const std::string &xml)
{
    if (declaresDocumentType(xml))
        return nullptr;
    const CreateReaderFn create = createReader();
    if (!create)
        return nullptr;
    Com<IStream> stream;
    stream.p = SHCreateMemStream(reinterpret_cast<const BYTE *>(xml.data()), UINT(xml.size()));
    Com<IXmlReader> reader;
    // The order counts: the stream must exist before the reader is given it, and DTD processing is
    // prohibited before any input is read. The short-circuit stops at the first failure.
    if (!stream.p || FAILED(create(IID_IXmlReader, reinterpret_cast<void **>(&reader.p), nullptr))
        || FAILED(reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit))
        || FAILED(reader->SetInput(stream.p)))
        return nullptr;

    auto root = std::make_unique<XmlElement>();
    bool haveRoot = false;
    // The pointers stay valid because new elements are appended only to the innermost open
    // element. The vectors that hold the open elements themselves do not grow until those are
    // closed and popped.
    std::vector<XmlElement *> open; // the elements whose end tag is still to come
    XmlNodeType type;
    HRESULT hr;
    while ((hr = reader->Read(&type)) == S_OK) {
        switch (type) {
        case XmlNodeType_Element: {
            XmlElement *element = nullptr;
            if (open.empty()) {
                if (haveRoot)
                    return nullptr;
                haveRoot = true;
                element = root.get();
            } else {
                open.back()->children.emplace_back();
                element = &open.back()->children.back();
            }
            // IsEmptyElement answers for the element itself, so ask before the attributes.
            const bool empty = reader->IsEmptyElement();
            if (!readElement(reader.p, *element))
                return nullptr;
            // An empty element such as <a/> produces no end node. If it were pushed, the following
            // siblings would land inside it and the stack would not be empty at the end.
            if (!empty)
                open.push_back(element);
            break;
        }
        case XmlNodeType_EndElement:
            if (open.empty())
                return nullptr;
            open.pop_back();
            break;
        case XmlNodeType_Text:
        case XmlNodeType_CDATA:
        case XmlNodeType_Whitespace:
            // Text is appended because one element can hold several pieces, for example around a
            // child or a CDATA section. Whitespace nodes are kept, as the libxml2 reader keeps
            // them, and anything outside the root is ignored.
            if (!open.empty()) {
                const wchar_t *text = nullptr;
                UINT length = 0;
                if (FAILED(reader->GetValue(&text, &length)))
                    return nullptr;
                open.back()->text += narrow(text, length);
            }
            break;
        // Other nodes, such as the XML declaration and comments, add nothing to the tree.
        default:
            break;
        }
    }
    // Read ends with S_FALSE at the end of input and with a failure code for malformed text, so a
    // partly built tree is discarded here and not returned.
    if (FAILED(hr) || !haveRoot || !open.empty())
        return nullptr;
    return root;
}

} // namespace satemu
