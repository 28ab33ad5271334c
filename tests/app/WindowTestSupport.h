#pragma once
// The main window on the headless display, with the movies its tests load
// made at test time by the ffmpeg command-line tool, and the helpers that act
// on it as a user does: dropping files on its boxes, typing into its fields,
// clicking its lines, and answering its alerts.

#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <Alert.h>
#include <Application.h>
#include <Button.h>
#include <HeadlessScreen.h>
#include <InterfaceDefs.h>
#include <ListView.h>
#include <OS.h>
#include <StringItem.h>
#include <TextControl.h>
#include <TextView.h>

#include <CadrelleWindow.h>

#include "../kit/interface/HeadlessHarness.h"

namespace window_test {

namespace fs = std::filesystem;

inline std::string Quote(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

inline bool Shell(const std::string& command)
{
	return system(command.c_str()) == 0;
}

inline std::string Slurp(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture as B, G, R, X rows, as cadrelle-split --raw writes them.
struct Frame {
	int width = 0;
	int height = 0;
	std::string bytes;
};

// Frame n of the movie as cadrelle-split decodes it.
inline Frame SplitFrame(const std::string& movie, int64 n, const std::string& scratch)
{
	Frame frame;
	std::string info = scratch + ".info";
	if (!Shell(std::string(CADRELLE_SPLIT) + " " + Quote(movie) + " --info >" + Quote(info)))
		return frame;
	long long frames = 0;
	if (sscanf(Slurp(info).c_str(), "frames %lld\nwidth %d\nheight %d", &frames, &frame.width,
			&frame.height) != 3)
		return frame;
	std::string raw = scratch + ".raw";
	if (!Shell(std::string(CADRELLE_SPLIT) + " " + Quote(movie) + " --raw --frames "
			+ std::to_string(n) + " >" + Quote(raw)))
		return frame;
	frame.bytes = Slurp(raw);
	return frame;
}

// An image file decoded by the ffmpeg tool, which shares no code with ours.
inline Frame DecodeImage(const std::string& file, int width, int height,
	const std::string& scratch)
{
	Frame frame;
	std::string raw = scratch + ".decoded";
	if (!Shell("ffmpeg -nostdin -v error -y -i " + Quote(file)
			+ " -f rawvideo -pix_fmt bgr0 " + Quote(raw)))
		return frame;
	frame.width = width;
	frame.height = height;
	frame.bytes = Slurp(raw);
	return frame;
}

// Peak signal-to-noise ratio over the colour bytes (not the fourth).
inline double PSNR(const Frame& a, const Frame& b)
{
	if (a.bytes.size() != b.bytes.size() || a.bytes.empty())
		return 0;
	double sum = 0;
	size_t count = 0;
	for (size_t i = 0; i < a.bytes.size(); i++) {
		if (i % 4 == 3)
			continue;
		double d = double(uint8_t(a.bytes[i])) - double(uint8_t(b.bytes[i]));
		sum += d * d;
		count++;
	}
	if (sum == 0)
		return 1e9;
	return 10 * std::log10(255.0 * 255.0 / (sum / double(count)));
}

// Colour bytes equal, pixel for pixel.
inline bool SamePixels(const Frame& a, const Frame& b)
{
	if (a.bytes.size() != b.bytes.size() || a.bytes.empty())
		return false;
	for (size_t i = 0; i < a.bytes.size(); i++) {
		if (i % 4 != 3 && a.bytes[i] != b.bytes[i])
			return false;
	}
	return true;
}

class MainWindowTest : public HeadlessTest {
protected:
	static void SetUpTestSuite()
	{
		HeadlessTest::SetUpTestSuite();
		char pattern[] = "/tmp/cadrelle_window.XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		sDir = pattern;
		// Ten pictures a second apart, which all differ, stored without loss, so every
		// decoder gives the same pixels.
		const std::string ff = "ffmpeg -nostdin -v error -y ";
		ASSERT_TRUE(Shell(ff + "-f lavfi -i testsrc2=size=64x48:rate=1 -frames:v 10 "
				"-threads 1 -c:v ffv1 -pix_fmt yuv444p " + Quote(sDir + "/ten.mkv")))
			<< "the ffmpeg command-line tool is needed";
		ASSERT_TRUE(Shell(ff + "-f lavfi -i testsrc2=size=96x64:rate=1 -frames:v 4 "
				"-threads 1 -c:v ffv1 -pix_fmt yuv444p " + Quote(sDir + "/four.mkv")));
		// A movie whose index lies at the end, cut short before it: it has
		// the type of a movie and opens as none.
		ASSERT_TRUE(Shell(ff + "-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 25 "
				"-threads 1 -c:v libx264 -pix_fmt yuv420p " + Quote(sDir + "/whole.mp4")));
		ASSERT_GT(fs::file_size(sDir + "/whole.mp4"), 20000u);
		ASSERT_TRUE(Shell("head -c 2000 " + Quote(sDir + "/whole.mp4") + " > "
			+ Quote(sDir + "/broken.mp4")));
	}

	static void TearDownTestSuite()
	{
		std::error_code error;
		fs::remove_all(sDir, error);
	}

	void SetUp() override
	{
		HeadlessTest::SetUp();
		fOut = fs::path(sDir) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
		fs::remove_all(fOut);
		fs::create_directories(fOut);
	}

	void TearDown() override
	{
		fWindow = nullptr;
		HeadlessTest::TearDown();
	}

	static std::string Movie(const char* name) { return sDir + "/" + name; }

	// A copy of a movie that the test may change under the window.
	std::string CopyOf(const char* name)
	{
		std::string copy = (fOut / ("copy_" + std::string(name))).string();
		fs::copy_file(Movie(name), copy, fs::copy_options::overwrite_existing);
		return copy;
	}

	CadrelleWindow* Open()
	{
		fWindow = new CadrelleWindow;
		ShowAndWait(fWindow);
		fWindows = be_app->CountWindows();
		return fWindow;
	}

	BView* View(const char* name) { return FindViewIn(fWindow, name); }
	BListView* List() { return static_cast<BListView*>(View("list")); }
	BTextControl* Field(const char* name) { return static_cast<BTextControl*>(View(name)); }

	// What a file manager does: the file dragged onto the box and let go.
	void Drop(const char* box, const std::string& path)
	{
		HeadlessScreen::DropPaths({path}, ScreenCenter(View(box)));
	}

	// A movie that opens: dropped, loaded, no alert.
	void Load(const std::string& path)
	{
		Drop("video_view", path);
		WaitIdle();
		ExpectNoAlert();
	}

	void DropFolder(const std::string& path)
	{
		Drop("dir_view", path);
		WaitIdle();
	}

	// The field's text replaced by typing, then committed with Enter.
	void Enter(const char* field, const char* text)
	{
		Click(View(field));
		HeadlessScreen::TypeKey("a", B_COMMAND_KEY);
		HeadlessScreen::TypeKey("\b");
		HeadlessScreen::TypeText(text);
		HeadlessScreen::TypeKey("\n");
	}

	// The list's lines clicked in that order with Control held, each
	// joining the selection, as a user picks frames.
	void ControlClick(const std::vector<int32>& lines)
	{
		BListView* list = List();
		for (size_t i = 0; i < lines.size(); i++) {
			const int32 line = lines[i];
			// The click before is handled before the list scrolls again.
			if (i > 0)
				WaitIdle();
			BRect frame;
			Locked(fWindow, [&] {
				list->ScrollToItem(line);
				frame = list->ItemFrame(line);
			});
			WaitIdle();
			BPoint where = ScreenPoint(list, BPoint(frame.left + 10,
				(frame.top + frame.bottom) / 2));
			HeadlessScreen::SetModifiers(B_CONTROL_KEY);
			HeadlessScreen::Click(where);
			HeadlessScreen::SetModifiers(0);
		}
	}

	std::vector<int32> Selection()
	{
		std::vector<int32> selected;
		Locked(fWindow, [&] {
			for (int32 n = 0;; n++) {
				int32 index = List()->CurrentSelection(n);
				if (index < 0)
					break;
				selected.push_back(index);
			}
		});
		return selected;
	}

	std::vector<std::string> Lines()
	{
		std::vector<std::string> lines;
		Locked(fWindow, [&] {
			for (int32 i = 0; i < List()->CountItems(); i++)
				lines.push_back(static_cast<BStringItem*>(List()->ItemAt(i))->Text());
		});
		return lines;
	}

	// The alert now on screen, once it has the focus and every alert before
	// it is out of the application's list (an alert goes on its own thread
	// after its caller has gone on); null when none.
	BAlert* ShownAlert() const
	{
		if (be_app->CountWindows() != fWindows + 1)
			return nullptr;
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			BAlert* alert = dynamic_cast<BAlert*>(be_app->WindowAt(i));
			if (alert == nullptr)
				continue;
			if (!alert->Lock())
				continue;
			bool ready = !alert->IsHidden() && alert->IsActive();
			alert->Unlock();
			if (ready)
				return alert;
		}
		return nullptr;
	}

	// Any window on screen besides the main one is an alert here.
	bool AnyAlert() const
	{
		for (int32 token : HeadlessScreen::Windows()) {
			if (token != fWindow->ServerToken())
				return true;
		}
		return false;
	}

	// The texts of the alerts that come up one after another, each
	// answered with Enter as a user does; then the window settles with
	// no alert left.
	// whileUp, when given, is called with each alert's place in texts while
	// it is up.
	void ExpectAlerts(const std::vector<std::string>& texts,
		const std::function<void(size_t)>& whileUp = nullptr)
	{
		for (size_t i = 0; i < texts.size(); i++) {
			const std::string& text = texts[i];
			BAlert* alert = WaitForAlert();
			ASSERT_NE(alert, nullptr) << "no alert came; expected \"" << text << "\"";
			std::string shown;
			ASSERT_TRUE(alert->Lock());
			shown = alert->TextView()->Text();
			EXPECT_EQ(alert->CountButtons(), 1);
			std::string button = alert->ButtonAt(0)->Label();
			int32 token = alert->ServerToken();
			alert->Unlock();
			EXPECT_EQ(shown, text);
			EXPECT_EQ(button, "OK");
			if (whileUp)
				whileUp(i);
			HeadlessScreen::TypeKey("\n");
			WaitGone(token);
		}
		ExpectNoAlert();
	}

	void ExpectNoAlert()
	{
		WaitIdle();
		EXPECT_FALSE(AnyAlert()) << "an alert is up";
	}

	// The box's pixels as the window shows them, inside its border.
	std::vector<uint32> PreviewPixels()
	{
		BView* box = View("image");
		BRect frame;
		Locked(fWindow, [&] { frame = box->ConvertToScreen(box->Bounds()); });
		BRect window;
		Locked(fWindow, [&] { window = fWindow->Frame(); });
		std::vector<uint32> pixels;
		int32 width = 0;
		int32 height = 0;
		HeadlessScreen::ReadPixels(fWindow->ServerToken(), &pixels, &width, &height);
		std::vector<uint32> inside;
		for (int32 y = int32(frame.top - window.top) + 4; y < int32(frame.bottom - window.top) - 3;
			 y++) {
			for (int32 x = int32(frame.left - window.left) + 4;
				 x < int32(frame.right - window.left) - 3; x++) {
				if (x >= 0 && y >= 0 && x < width && y < height)
					inside.push_back(pixels[size_t(y) * size_t(width) + size_t(x)]);
			}
		}
		return inside;
	}

	std::set<std::string> Written(const fs::path& folder) const
	{
		std::set<std::string> names;
		for (const fs::directory_entry& entry : fs::directory_iterator(folder))
			names.insert(entry.path().filename().string());
		return names;
	}

	// The user widens the window so the option column shows whole.
	void Widen(float width = 420, float height = 340)
	{
		HeadlessScreen::UserResize(fWindow->ServerToken(), width, height);
		WaitIdle();
	}

	static std::string sDir;
	fs::path fOut;
	CadrelleWindow* fWindow = nullptr;
	// The application's windows with the main one shown and no alert.
	int32 fWindows = 0;

private:
	// The caller's window waits in the alert's Go and counts as idle there,
	// so the wait ends as soon as the alert is up and active.
	BAlert* WaitForAlert() const
	{
		BAlert* alert = nullptr;
		HeadlessScreen::WaitFor([&] { return (alert = ShownAlert()) != nullptr; }, 10000000);
		return alert;
	}

	static void WaitGone(int32 token)
	{
		status_t gone = HeadlessScreen::WaitFor([token] {
			std::vector<int32> shown = HeadlessScreen::Windows();
			return std::find(shown.begin(), shown.end(), token) == shown.end();
		}, 10000000);
		if (gone != B_OK)
			ADD_FAILURE() << "the alert did not go";
	}
};

inline std::string MainWindowTest::sDir;

} // namespace window_test
