#include "core/serialization/JsonTextParser.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

namespace
{
// Iterative parsing keeps the stack flat whatever the nesting of a hostile file. The reader's in-place
// mode hands every number's text to the handler where it stands, instead of through two copies; the
// text itself is never written (see InsituTextStream), and strings are copied into the document, which
// so never refers to the parsed text.
constexpr unsigned ParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;
constexpr unsigned ValidatingParseFlags = ParseFlags | rapidjson::kParseValidateEncodingFlag;

using Document = rapidjson::Document;
using SizeType = rapidjson::SizeType;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of a number the reader has checked against the JSON grammar, read in one pass up to an
// exponent: the first 19 as an exact integer, with how many there are and how many follow the point.
struct DecimalDigits
{
    explicit DecimalDigits(std::string_view number) : m_bNegative(number[0] == '-')
    {
        constexpr int ExactDigits = 19;
        bool bFraction = false;
        for (size_t i = m_bNegative ? 1 : 0; i < number.size(); ++i)
        {
            const char c = number[i];
            if (c == '.')
            {
                bFraction = true;
                continue;
            }
            if (!IsDigit(c))
            {
                m_bExponent = true;
                return;
            }
            if (m_iDigits < ExactDigits)
                m_uiMantissa = m_uiMantissa * 10 + static_cast<uint64_t>(c - '0');
            ++m_iDigits;
            m_iFractionDigits += bFraction ? 1 : 0;
        }
    }

    bool IsWhole() const { return !m_bExponent && m_iFractionDigits == 0; }
    // Every digit is in the mantissa: 19 digits stay below 2^64.
    bool IsExact() const { return m_iDigits <= 19; }
    // At most 15 digits without an exponent: the quotient of two doubles that hold their integers
    // exactly, so one correctly rounded division gives the correctly rounded value. The writer's
    // numbers are mostly of this form.
    bool IsShortDecimal() const { return !m_bExponent && m_iDigits <= 15; }
    double ShortDecimalValue() const
    {
        constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double value = static_cast<double>(m_uiMantissa) / PowersOfTen[m_iFractionDigits];
        return m_bNegative ? -value : value;
    }

    bool m_bNegative;
    bool m_bExponent = false;
    uint64_t m_uiMantissa = 0;
    int m_iDigits = 0;
    int m_iFractionDigits = 0;
};

// Whether a number the reader has checked against the JSON grammar is below one in magnitude: its
// first significant digit stands after the decimal point once the exponent is applied. Exponents
// saturate far beyond any double's, so a hostile exponent of many digits cannot overflow.
bool IsBelowOne(std::string_view number)
{
    constexpr int64_t Saturation = int64_t{1} << 40;
    size_t i = number[0] == '-' ? 1 : 0;
    int64_t significantPlace = 0;
    bool bSignificant = false;
    for (; i < number.size() && IsDigit(number[i]); ++i)
    {
        bSignificant = bSignificant || number[i] != '0';
        significantPlace += bSignificant ? 1 : 0;
    }
    if (i < number.size() && number[i] == '.')
    {
        for (++i; i < number.size() && IsDigit(number[i]); ++i)
        {
            if (bSignificant)
                continue;
            bSignificant = number[i] != '0';
            significantPlace -= bSignificant ? 0 : 1;
        }
    }
    int64_t exponent = 0;
    if (i < number.size())
    {
        ++i;
        const bool bNegative = number[i] == '-';
        if (number[i] == '-' || number[i] == '+')
            ++i;
        for (; i < number.size() && exponent < Saturation; ++i)
            exponent = exponent * 10 + (number[i] - '0');
        exponent = bNegative ? -exponent : exponent;
    }
    return significantPlace + exponent <= 0;
}

// Where the reader's in-place mode puts the bytes of the string it decodes, one string at a time, so
// that the text is never written and needs no copy. A string's decoded bytes are never more than the
// bytes it was read from, with the NUL the reader puts after it and the NULs it puts for the missing
// bytes of a character cut off at the end of the text: the text's size and four bytes always hold it.
// The room is left unwritten, so no more of it is touched than the longest string needs.
class DecodedString
{
public:
    explicit DecodedString(size_t uiTextSize)
        : m_uiCapacity(uiTextSize + 4), m_pBytes(std::make_unique_for_overwrite<char[]>(m_uiCapacity))
    {
    }

    char* GetBegin() const { return m_pBytes.get(); }
    char* GetEnd() const { return m_pBytes.get() + m_uiCapacity; }

private:
    size_t m_uiCapacity;
    std::unique_ptr<char[]> m_pBytes;
};

// Forwards every event to the document and turns each number's text into the kind the library would
// have chosen: integers of 32, then 64 bits, signed when negative, and doubles for the rest.
class NumberConvertingHandler
{
public:
    // The reader hands each string over as the place it began decoding at; the bytes are the decoded
    // string's.
    NumberConvertingHandler(Document& document, const DecodedString& decoded)
        : m_Document(document), m_pDecoded(decoded.GetBegin())
    {
    }

    bool Null() { return m_Document.Null(); }
    bool Bool(bool b) { return m_Document.Bool(b); }
    bool Int(int i) { return m_Document.Int(i); }
    bool Uint(unsigned u) { return m_Document.Uint(u); }
    bool Int64(int64_t i) { return m_Document.Int64(i); }
    bool Uint64(uint64_t u) { return m_Document.Uint64(u); }
    bool Double(double d) { return m_Document.Double(d); }
    bool String(const char*, SizeType length, bool) { return m_Document.String(m_pDecoded, length, true); }
    bool StartObject()
    {
        Nest();
        return m_Document.StartObject();
    }
    bool Key(const char*, SizeType length, bool) { return m_Document.Key(m_pDecoded, length, true); }
    bool EndObject(SizeType memberCount)
    {
        --m_uiDepth;
        return m_Document.EndObject(memberCount);
    }
    bool StartArray()
    {
        Nest();
        return m_Document.StartArray();
    }
    bool EndArray(SizeType elementCount)
    {
        --m_uiDepth;
        return m_Document.EndArray(elementCount);
    }

    bool RawNumber(const char* str, SizeType length, bool)
    {
        const std::string_view number(str, length);
        const DecimalDigits digits(number);
        if (digits.IsWhole() && digits.IsExact())
        {
            constexpr uint64_t MostNegative = uint64_t{1} << 63;
            const uint64_t magnitude = digits.m_uiMantissa;
            if (!digits.m_bNegative)
                return magnitude <= std::numeric_limits<uint32_t>::max() ? m_Document.Uint(static_cast<uint32_t>(magnitude))
                                                                         : m_Document.Uint64(magnitude);
            if (magnitude <= MostNegative)
            {
                const auto value = static_cast<int64_t>(0 - magnitude);
                return value >= std::numeric_limits<int32_t>::min() ? m_Document.Int(static_cast<int32_t>(value))
                                                                     : m_Document.Int64(value);
            }
        }
        if (digits.IsWhole() && !digits.m_bNegative)
        {
            uint64_t value = 0;
            if (ParsesWhole(number, value))
                return m_Document.Uint64(value);
        }
        if (digits.IsShortDecimal())
            return m_Document.Double(digits.ShortDecimalValue());
        double value = 0.0;
        const auto [pEnd, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (error == std::errc::result_out_of_range && IsBelowOne(number))
            return m_Document.Double(number[0] == '-' ? -0.0 : 0.0);
        if (error != std::errc() || pEnd != number.data() + number.size())
        {
            m_bNumberRefused = true;
            return false;
        }
        return m_Document.Double(value);
    }

    bool WasNumberRefused() const { return m_bNumberRefused; }
    uint32_t GetDeepestNesting() const { return m_uiDeepest; }

private:
    void Nest()
    {
        ++m_uiDepth;
        m_uiDeepest = std::max(m_uiDeepest, m_uiDepth);
    }

    template <typename T>
    static bool ParsesWhole(std::string_view number, T& outValue)
    {
        const auto [pEnd, error] = std::from_chars(number.data(), number.data() + number.size(), outValue);
        return error == std::errc() && pEnd == number.data() + number.size();
    }

    Document& m_Document;
    const char* m_pDecoded;
    bool m_bNumberRefused = false;
    uint32_t m_uiDepth = 0;
    uint32_t m_uiDeepest = 0;
};

// A text of bytes below 0x80 alone is valid UTF-8 throughout, so its strings need no check byte by
// byte. Eight bytes are tested at a time.
bool IsAscii(std::string_view text)
{
    constexpr uint64_t HighBits = 0x8080808080808080ull;
    uint64_t combined = 0;
    size_t i = 0;
    for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t))
    {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + i, sizeof(word));
        combined |= word;
    }
    for (; i < text.size(); ++i)
        combined |= static_cast<unsigned char>(text[i]);
    return (combined & HighBits) == 0;
}

// A text read up to its length: past the end, and at a NUL byte, the reader sees a NUL, as it does
// through a memory stream. A UTF-8 byte order mark at the start is passed over. In the reader's
// in-place mode a number is read where it stands, and a string is decoded into the decoded string
// instead of over the text.
class InsituTextStream
{
public:
    using Ch = char;

    InsituTextStream(std::string_view text, const DecodedString& decoded)
        : m_pRead(text.data()), m_pBegin(text.data()), m_pEnd(text.data() + text.size()),
          m_pDecodedBegin(decoded.GetBegin()), m_pDecodedEnd(decoded.GetEnd())
    {
        for (const unsigned char mark : {0xEFu, 0xBBu, 0xBFu})
        {
            if (static_cast<unsigned char>(Peek()) == mark)
                Take();
        }
    }

    Ch Peek() const { return m_pRead == m_pEnd ? '\0' : *m_pRead; }
    Ch Take() { return m_pRead == m_pEnd ? '\0' : *m_pRead++; }
    size_t Tell() const { return static_cast<size_t>(m_pRead - m_pBegin); }

    // The reader takes a number's text from here, and nothing is written through it.
    Ch* PutBegin()
    {
        m_pWrite = m_pDecodedBegin;
        return const_cast<Ch*>(m_pRead);
    }
    // Nothing is written past the decoded string's room, whatever the text.
    void Put(Ch c)
    {
        if (m_pWrite != m_pDecodedEnd)
            *m_pWrite++ = c;
    }
    void Flush() {}
    size_t PutEnd(Ch*) { return static_cast<size_t>(m_pWrite - m_pDecodedBegin); }

private:
    const char* m_pRead;
    const char* m_pBegin;
    const char* m_pEnd;
    char* m_pDecodedBegin;
    char* m_pDecodedEnd;
    char* m_pWrite = nullptr;
};
} // namespace

// The reader works on a copy of the stream while it reads a number and tells where the number began
// from the original, which only catches up afterwards.
template <>
struct rapidjson::StreamTraits<InsituTextStream>
{
    enum
    {
        copyOptimization = 1
    };
};

namespace
{
template <unsigned Flags>
rapidjson::ParseResult ParseInto(Document& document, InsituTextStream& stream, const DecodedString& decoded,
                                 bool& outNumberRefused, uint32_t& outDepth)
{
    rapidjson::ParseResult result;
    auto generator = [&](Document& target) {
        NumberConvertingHandler handler(target, decoded);
        rapidjson::Reader reader;
        result = reader.Parse<Flags>(stream, handler);
        outNumberRefused = handler.WasNumberRefused();
        outDepth = handler.GetDeepestNesting();
        return !result.IsError();
    };
    document.Populate(generator);
    return result;
}
} // namespace

bool JsonTextParser::Parse(std::string_view text, rapidjson::Document& outDocument, std::string& outReason,
                           size_t& outOffset, uint32_t& outDepth)
{
    const DecodedString decoded(text.size());
    InsituTextStream stream(text, decoded);
    bool bNumberRefused = false;
    outDepth = 0;
    const rapidjson::ParseResult result =
        IsAscii(text) ? ParseInto<ParseFlags>(outDocument, stream, decoded, bNumberRefused, outDepth)
                      : ParseInto<ValidatingParseFlags>(outDocument, stream, decoded, bNumberRefused, outDepth);
    if (bNumberRefused)
    {
        outReason = "Number too big to be stored in double.";
        outOffset = result.Offset();
    }
    else if (result.IsError())
    {
        outReason = rapidjson::GetParseError_En(result.Code());
        outOffset = result.Offset();
    }
    else if (stream.Tell() != text.size())
    {
        outReason = "The document does not end where the text ends.";
        outOffset = stream.Tell();
    }
    else
        return true;
    outDocument.SetNull();
    return false;
}
