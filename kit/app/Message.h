#pragma once
// A message: a code (what) and named, typed fields; one name may hold
// several values of one type, read back by index. Copies are independent.

#include <memory>
#include <vector>

#include "EntryRef.h"
#include "Messenger.h"
#include "Point.h"
#include "Rect.h"
#include "String.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;

enum : type_code {
	B_ANY_TYPE = four_char_code("ANYT"),
	B_BOOL_TYPE = four_char_code("BOOL"),
	B_INT32_TYPE = four_char_code("LONG"),
	B_INT64_TYPE = four_char_code("LLNG"),
	B_FLOAT_TYPE = four_char_code("FLOT"),
	B_DOUBLE_TYPE = four_char_code("DBLE"),
	B_STRING_TYPE = four_char_code("CSTR"),
	B_POINT_TYPE = four_char_code("BPNT"),
	B_RECT_TYPE = four_char_code("RECT"),
	B_REF_TYPE = four_char_code("RREF"),
	B_POINTER_TYPE = four_char_code("PNTR"),
	B_MESSAGE_TYPE = four_char_code("MSGG"),
	B_RAW_TYPE = four_char_code("RAWT"),
};

class BMessage {
public:
	uint32 what = 0;

	BMessage();
	explicit BMessage(uint32 what);
	BMessage(const BMessage& other);
	BMessage& operator=(const BMessage& other);
	virtual ~BMessage();

	// Adding appends a value under the name; B_BAD_TYPE when the name holds
	// values of another type, B_BAD_VALUE for a null name or value.
	status_t AddBool(const char* name, bool value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddString(const char* name, const char* value);
	status_t AddString(const char* name, const BString& value);
	status_t AddPoint(const char* name, BPoint value);
	status_t AddRect(const char* name, BRect value);
	status_t AddRef(const char* name, const entry_ref* ref);
	status_t AddPointer(const char* name, const void* pointer);
	status_t AddMessage(const char* name, const BMessage* message);
	status_t AddData(const char* name, type_code type, const void* data, ssize_t size);

	// Finding gives B_NAME_NOT_FOUND for an unknown name, B_BAD_TYPE for a
	// value of another type, B_BAD_INDEX past the last value.
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindBool(const char* name, bool* value) const { return FindBool(name, 0, value); }
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindInt32(const char* name, int32* value) const { return FindInt32(name, 0, value); }
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindInt64(const char* name, int64* value) const { return FindInt64(name, 0, value); }
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindFloat(const char* name, float* value) const { return FindFloat(name, 0, value); }
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t FindDouble(const char* name, double* value) const { return FindDouble(name, 0, value); }
	// The text stays owned by the message and valid while it is not changed.
	status_t FindString(const char* name, int32 index, const char** value) const;
	status_t FindString(const char* name, const char** value) const { return FindString(name, 0, value); }
	status_t FindString(const char* name, int32 index, BString* value) const;
	status_t FindString(const char* name, BString* value) const { return FindString(name, 0, value); }
	status_t FindPoint(const char* name, int32 index, BPoint* value) const;
	status_t FindPoint(const char* name, BPoint* value) const { return FindPoint(name, 0, value); }
	status_t FindRect(const char* name, int32 index, BRect* value) const;
	status_t FindRect(const char* name, BRect* value) const { return FindRect(name, 0, value); }
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	status_t FindRef(const char* name, entry_ref* ref) const { return FindRef(name, 0, ref); }
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	status_t FindPointer(const char* name, void** pointer) const { return FindPointer(name, 0, pointer); }
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;
	status_t FindMessage(const char* name, BMessage* message) const { return FindMessage(name, 0, message); }
	status_t FindData(const char* name, type_code type, int32 index, const void** data,
		ssize_t* size) const;

	// Replacing changes an existing value in place.
	status_t ReplaceBool(const char* name, int32 index, bool value);
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	status_t ReplaceFloat(const char* name, int32 index, float value);
	status_t ReplaceString(const char* name, int32 index, const char* value);
	status_t ReplacePoint(const char* name, int32 index, BPoint value);
	status_t ReplaceRect(const char* name, int32 index, BRect value);
	status_t ReplaceInt32(const char* name, int32 value) { return ReplaceInt32(name, 0, value); }
	status_t ReplaceBool(const char* name, bool value) { return ReplaceBool(name, 0, value); }
	status_t ReplacePoint(const char* name, BPoint value) { return ReplacePoint(name, 0, value); }

	bool HasName(const char* name) const;
	// The type and the number of values under the name.
	status_t GetInfo(const char* name, type_code* type, int32* count = nullptr) const;
	// The index-th field of the given type (B_ANY_TYPE for any).
	status_t GetInfo(type_code type, int32 index, const char** name, type_code* typeFound,
		int32* count = nullptr) const;
	int32 CountNames(type_code type) const;
	bool IsEmpty() const;
	status_t RemoveName(const char* name);
	status_t RemoveData(const char* name, int32 index = 0);
	status_t MakeEmpty();

	// Drops: a message that arrived by drag and drop, and where it landed
	// (in screen coordinates).
	bool WasDropped() const { return fWasDropped; }
	BPoint DropPoint(BPoint* offset = nullptr) const;
	void SetDropped(BPoint screenPoint);

	// Replies go to the reply handler the sender named, if any.
	bool IsReplyRequested() const;
	BMessenger ReturnAddress() const { return fReplyTo; }
	status_t SendReply(uint32 command);
	status_t SendReply(BMessage* reply);

	void PrintToStream() const;

private:
	friend class BLooper;
	friend class BMessenger;
	struct Field;

	Field* FindField(const char* name);
	const Field* FindField(const char* name) const;
	template<class T> status_t Add(const char* name, type_code type, T&& value);
	template<class T> status_t Find(const char* name, type_code type, int32 index,
		const T** value) const;
	template<class T> status_t Replace(const char* name, type_code type, int32 index, T&& value);

	std::vector<Field> fFields;
	bool fWasDropped = false;
	BPoint fDropPoint;

	// Delivery, set when the message is posted.
	int32 fTargetToken = -1;  // -1: the looper itself
	bool fToPreferred = false;
	BMessenger fReplyTo;
};
