/*
 * Stores data as named fields, each a list of values under one type code, and reads it back by
 * name, type and index. The typed methods hand a type code and a C++ value to the Add, Find and
 * Replace templates, which make the checks; FindData makes its own, since it accepts whatever is
 * stored. Fields are searched one by one in the order their names were first added. Target, reply
 * address and drop state travel with a copy, so a reply can be sent from the copy that was
 * delivered. Nothing here locks.
 */
#include "Message.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <variant>

#include "Errors.h"

namespace {

// Messages held inside a message never change after they were added (Find
// copies them out), so copies of the holder may share them.
struct Nested {
	std::shared_ptr<const BMessage> message;
};

using Raw = std::vector<uint8>;

}  // namespace

// A field holds at least one value: Add creates it together with its first, and RemoveData deletes
// it with its last. The type code does not settle which alternative a value uses, because AddData
// stores Raw under whatever code it is given.
struct BMessage::Field {
	std::string name;
	type_code type;
	std::vector<std::variant<bool, int32, int64, float, double, std::string, BPoint, BRect,
		entry_ref, const void*, Nested, Raw>> values;
};

BMessage::BMessage() = default;

BMessage::BMessage(uint32 code) : what(code) {}

BMessage::BMessage(const BMessage& other) = default;

BMessage& BMessage::operator=(const BMessage& other)
{
	// The routing fields are assigned as well, so assigning to a message replaces its target and
	// reply address along with its data.
	if (this != &other) {
		what = other.what;
		fFields = other.fFields;
		fWasDropped = other.fWasDropped;
		fDropPoint = other.fDropPoint;
		fTargetToken = other.fTargetToken;
		fToPreferred = other.fToPreferred;
		fReplyTo = other.fReplyTo;
	}
	return *this;
}

BMessage::~BMessage() = default;

BMessage::Field* BMessage::FindField(const char* name)
{
	for (Field& field : fFields) {
		// Comparing a string with a null pointer is undefined, so callers check the name first.
		if (field.name == name)
			return &field;
	}
	return nullptr;
}

const BMessage::Field* BMessage::FindField(const char* name) const
{
	// The search changes nothing, and the result is const again on return, so the cast lets both
	// forms share one loop.
	return const_cast<BMessage*>(this)->FindField(name);
}

// The first value added under a name fixes the field's type. Adding an int32 to a field of strings
// gives B_BAD_TYPE and leaves the field as it was.
template<class T>
status_t BMessage::Add(const char* name, type_code type, T&& value)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field == nullptr) {
		fFields.push_back(Field{name, type, {}});
		field = &fFields.back();
	} else if (field->type != type) {
		return B_BAD_TYPE;
	}
	// The variant chooses its alternative from the argument's C++ type, not from the type code, so
	// the wrappers must pass exactly the type that Find will ask for.
	field->values.emplace_back(std::forward<T>(value));
	return B_OK;
}

// Gives a pointer into the stored value, not a copy; it holds only until the message is changed or
// deleted. The checks run in the order name, type, index, which decides the error when several are
// wrong.
template<class T>
status_t BMessage::Find(const char* name, type_code type, int32 index, const T** value) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (field->type != type && type != B_ANY_TYPE)
		return B_BAD_TYPE;
	if (index < 0 || index >= (int32)field->values.size())
		return B_BAD_INDEX;
	*value = std::get_if<T>(&field->values[index]);
	// The code can match while the alternative does not. After AddInt32 and then AddData with
	// B_INT32_TYPE under one name, FindInt32 gives the first value at index 0, but B_BAD_TYPE at
	// index 1, where a Raw is held.
	return *value != nullptr ? B_OK : B_BAD_TYPE;
}

// Changes only a value that exists: it neither creates a field nor extends one. With two values,
// index 2 gives B_BAD_INDEX.
template<class T>
status_t BMessage::Replace(const char* name, type_code type, int32 index, T&& value)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= (int32)field->values.size())
		return B_BAD_INDEX;
	// The assignment can switch the alternative too, so a Raw value replaced through ReplaceInt32
	// can be read with FindInt32 afterwards.
	field->values[index] = std::forward<T>(value);
	return B_OK;
}

status_t BMessage::AddBool(const char* name, bool value) { return Add(name, B_BOOL_TYPE, value); }
status_t BMessage::AddInt32(const char* name, int32 value) { return Add(name, B_INT32_TYPE, value); }
status_t BMessage::AddInt64(const char* name, int64 value) { return Add(name, B_INT64_TYPE, value); }
status_t BMessage::AddFloat(const char* name, float value) { return Add(name, B_FLOAT_TYPE, value); }
status_t BMessage::AddDouble(const char* name, double value)
{
	return Add(name, B_DOUBLE_TYPE, value);
}
status_t BMessage::AddPoint(const char* name, BPoint value) { return Add(name, B_POINT_TYPE, value); }
status_t BMessage::AddRect(const char* name, BRect value) { return Add(name, B_RECT_TYPE, value); }

status_t BMessage::AddString(const char* name, const char* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	// A bare const char* would match the variant's const void* and store the address; the
	// std::string keeps a copy of the text.
	return Add(name, B_STRING_TYPE, std::string(value));
}

status_t BMessage::AddString(const char* name, const BString& value)
{
	return AddString(name, value.String());
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	return Add(name, B_REF_TYPE, entry_ref(*ref));
}

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	// Only the address is stored. The message does not own what it points to, and copies of the
	// message carry the same address.
	return Add(name, B_POINTER_TYPE, pointer);
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// The copy is taken before the field is touched, so later changes to the original do not show,
	// and a message can even be added to itself.
	return Add(name, B_MESSAGE_TYPE, Nested{std::make_shared<const BMessage>(*message)});
}

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t size)
{
	// A null pointer is accepted only together with size 0.
	if (size < 0 || (data == nullptr && size > 0))
		return B_BAD_VALUE;
	const uint8* bytes = static_cast<const uint8*>(data);
	return Add(name, type, Raw(bytes, bytes + size));
}

// Passing null for the value turns the call into a test that such a value exists. On an error the
// caller's variable is left untouched.
#define FIND_COPY(Method, Type, Stored, code)                                        \
	status_t BMessage::Method(const char* name, int32 index, Type* value) const      \
	{                                                                                \
		const Stored* found = nullptr;                                               \
		status_t status = Find(name, code, index, &found);                           \
		if (status == B_OK && value != nullptr)                                      \
			*value = *found;                                                         \
		return status;                                                               \
	}

FIND_COPY(FindBool, bool, bool, B_BOOL_TYPE)
FIND_COPY(FindInt32, int32, int32, B_INT32_TYPE)
FIND_COPY(FindInt64, int64, int64, B_INT64_TYPE)
FIND_COPY(FindFloat, float, float, B_FLOAT_TYPE)
FIND_COPY(FindDouble, double, double, B_DOUBLE_TYPE)
FIND_COPY(FindPoint, BPoint, BPoint, B_POINT_TYPE)
FIND_COPY(FindRect, BRect, BRect, B_RECT_TYPE)
FIND_COPY(FindRef, entry_ref, entry_ref, B_REF_TYPE)

#undef FIND_COPY

status_t BMessage::FindString(const char* name, int32 index, const char** value) const
{
	const std::string* found = nullptr;
	status_t status = Find(name, B_STRING_TYPE, index, &found);
	// The text stays inside the message. Adding another string under the same name may move it, so
	// callers that keep it need the BString form.
	if (status == B_OK && value != nullptr)
		*value = found->c_str();
	return status;
}

status_t BMessage::FindString(const char* name, int32 index, BString* value) const
{
	const char* text = nullptr;
	status_t status = FindString(name, index, &text);
	if (status == B_OK && value != nullptr)
		value->SetTo(text);
	return status;
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	const void* const* found = nullptr;
	status_t status = Find(name, B_POINTER_TYPE, index, &found);
	// AddPointer took the pointer as const; the cast gives it back in the form callers expect.
	if (status == B_OK && pointer != nullptr)
		*pointer = const_cast<void*>(*found);
	return status;
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	const Nested* found = nullptr;
	status_t status = Find(name, B_MESSAGE_TYPE, index, &found);
	// Replaces the caller's whole message, its code and reply address included, not just its
	// fields.
	if (status == B_OK && message != nullptr)
		*message = *found->message;
	return status;
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* size) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (field->type != type && type != B_ANY_TYPE)
		return B_BAD_TYPE;
	if (index < 0 || index >= (int32)field->values.size())
		return B_BAD_INDEX;
	// Must be a reference: the address handed out below points into this value, and that of a
	// local copy would dangle on return.
	const auto& value = field->values[index];
	const void* bytes = nullptr;
	ssize_t length = 0;
	// Picks the bytes by what is really stored. Raw gives its own size, the string "abc" gives 4
	// with its terminating null, and an int32 gives 4. For a pointer the bytes are those of the
	// address, not of what it points to.
	std::visit([&](const auto& v) {
		using V = std::decay_t<decltype(v)>;
		if constexpr (std::is_same_v<V, Raw>) {
			bytes = v.data();
			length = v.size();
		} else if constexpr (std::is_same_v<V, std::string>) {
			bytes = v.c_str();
			length = v.size() + 1;
		} else if constexpr (std::is_same_v<V, Nested> || std::is_same_v<V, entry_ref>) {
			bytes = nullptr;  // no flat form
		} else {
			bytes = &v;
			length = sizeof(V);
		}
	}, value);
	// Nested messages and refs end here and must be read with FindMessage and FindRef.
	if (bytes == nullptr)
		return B_BAD_TYPE;
	if (data != nullptr)
		*data = bytes;
	if (size != nullptr)
		*size = length;
	return B_OK;
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	return Replace(name, B_BOOL_TYPE, index, value);
}
status_t BMessage::ReplaceInt32(const char* name, int32 index, int32 value)
{
	return Replace(name, B_INT32_TYPE, index, value);
}
status_t BMessage::ReplaceInt64(const char* name, int32 index, int64 value)
{
	return Replace(name, B_INT64_TYPE, index, value);
}
status_t BMessage::ReplaceFloat(const char* name, int32 index, float value)
{
	return Replace(name, B_FLOAT_TYPE, index, value);
}
status_t BMessage::ReplacePoint(const char* name, int32 index, BPoint value)
{
	return Replace(name, B_POINT_TYPE, index, value);
}
status_t BMessage::ReplaceRect(const char* name, int32 index, BRect value)
{
	return Replace(name, B_RECT_TYPE, index, value);
}
status_t BMessage::ReplaceString(const char* name, int32 index, const char* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	return Replace(name, B_STRING_TYPE, index, std::string(value));
}

bool BMessage::HasName(const char* name) const
{
	return name != nullptr && FindField(name) != nullptr;
}

status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != nullptr)
		*type = field->type;
	if (count != nullptr)
		*count = field->values.size();
	return B_OK;
}

// The index counts only fields of the wanted type. With fields a (int32), b (string) and c
// (int32), asking for B_INT32_TYPE at index 1 passes a, ignores b and reports c. The name points
// into the field and lasts no longer than it.
status_t BMessage::GetInfo(type_code type, int32 index, const char** name, type_code* typeFound,
	int32* count) const
{
	if (index < 0)
		return B_BAD_INDEX;
	for (const Field& field : fFields) {
		if (type != B_ANY_TYPE && field.type != type)
			continue;
		if (index-- > 0)
			continue;
		if (name != nullptr)
			*name = field.name.c_str();
		if (typeFound != nullptr)
			*typeFound = field.type;
		if (count != nullptr)
			*count = field.values.size();
		return B_OK;
	}
	// Tells an index past the end from a type that does not occur. In the example above index 2
	// gives B_BAD_INDEX, while asking for B_FLOAT_TYPE gives B_BAD_TYPE. With B_ANY_TYPE it is
	// B_BAD_INDEX even for an empty message.
	return type == B_ANY_TYPE || CountNames(type) > 0 ? B_BAD_INDEX : B_BAD_TYPE;
}

int32 BMessage::CountNames(type_code type) const
{
	int32 count = 0;
	for (const Field& field : fFields) {
		if (type == B_ANY_TYPE || field.type == type)
			count++;
	}
	return count;
}

bool BMessage::IsEmpty() const
{
	return fFields.empty();
}

status_t BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	for (auto it = fFields.begin(); it != fFields.end(); ++it) {
		if (it->name == name) {
			fFields.erase(it);
			// Returns at once, since the erased iterator must not be advanced.
			return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	for (auto it = fFields.begin(); it != fFields.end(); ++it) {
		if (it->name != name)
			continue;
		if (index < 0 || index >= (int32)it->values.size())
			return B_BAD_INDEX;
		// Later values move down by one, so a caller that removes several should go from the
		// highest index to the lowest.
		it->values.erase(it->values.begin() + index);
		// With the empty field gone, HasName is false again and the name can be reused with
		// another type.
		if (it->values.empty())
			fFields.erase(it);
		return B_OK;
	}
	return B_NAME_NOT_FOUND;
}

// The code, the target and the reply address stay, so an emptied message can still be answered.
status_t BMessage::MakeEmpty()
{
	fFields.clear();
	fWasDropped = false;
	fDropPoint = BPoint();
	return B_OK;
}

BPoint BMessage::DropPoint(BPoint* offset) const
{
	// No offset is recorded with a drop, so the caller gets a default point.
	if (offset != nullptr)
		*offset = BPoint();
	return fDropPoint;
}

void BMessage::SetDropped(BPoint screenPoint)
{
	fWasDropped = true;
	fDropPoint = screenPoint;
}

bool BMessage::IsReplyRequested() const
{
	return fReplyTo.IsValid();
}

status_t BMessage::SendReply(uint32 command)
{
	BMessage reply(command);
	return SendReply(&reply);
}

status_t BMessage::SendReply(BMessage* reply)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	if (!fReplyTo.IsValid())
		return B_BAD_REPLY;
	// Nothing here marks the message as answered, so a second call sends a second reply.
	return fReplyTo.SendMessage(reply);
}

void BMessage::PrintToStream() const
{
	uint32 code = what;
	// Prints the code as four characters, high byte first: 0x41424344 comes out as ABCD.
	std::printf("BMessage('%c%c%c%c') {\n", char(code >> 24), char(code >> 16), char(code >> 8),
		char(code));
	for (const Field& field : fFields) {
		// Lists only how many values a field has and their type code, not the values themselves.
		std::printf("  %s: %zu value(s) of type 0x%08x\n", field.name.c_str(),
			field.values.size(), (unsigned)field.type);
	}
	std::printf("}\n");
}
