// The drop targets in a real window (the SDL backend on a private Xvfb):
// files dragged from another X client with the XDND protocol, as a file
// manager drags them, onto the path line and onto the box's border.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "TempDir.h"
#include "TestMovie.h"
#include "XvfbSession.h"

using namespace std::chrono_literals;

namespace {

struct Place {
	int lineX, lineY, borderX, borderY;
};

bool parse_place(const std::string& line, const char* name, Place* place)
{
	std::string format = std::string(name) + " line %d,%d border %d,%d";
	return sscanf(line.c_str(), format.c_str(), &place->lineX, &place->lineY, &place->borderX,
		&place->borderY) == 4;
}

} // namespace

TEST(FileViewXvfbTest, FilesDraggedFromAnotherClientAreTakenByTheirTarget)
{
	xvfb::Session session;
	if (std::string why = session.Start(); !why.empty())
		GTEST_SKIP() << why;
	ASSERT_EQ(session.Connect(), "");
	xvfb::Client& client = session.TestClient();

	TempDir dir;
	ASSERT_TRUE(dir.Valid());
	std::string movie = dir / "holiday clip.mp4";
	ASSERT_TRUE(make_test_movie(movie)) << "the ffmpeg command-line tool is needed";
	std::string notes = dir / "notes.txt";
	FILE* file = fopen(notes.c_str(), "w");
	ASSERT_NE(file, nullptr);
	fputs("words\n", file);
	fclose(file);
	std::string folder = dir / "frames";
	ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);

	xvfb::Process probe;
	ASSERT_TRUE(probe.Start({FILE_VIEW_PROBE}, {session.DisplayVariable(),
		"CADRELLE_BACKEND=sdl", "WAYLAND_DISPLAY"}));
	std::string line;
	Place movieTarget;
	Place folderTarget;
	ASSERT_TRUE(probe.ReadLine(&line, 20s));
	ASSERT_TRUE(parse_place(line, "video_view", &movieTarget)) << line;
	ASSERT_TRUE(probe.ReadLine(&line, 20s));
	ASSERT_TRUE(parse_place(line, "dir_view", &folderTarget)) << line;
	Window window = client.WaitForWindow("FileView probe", 20s);
	ASSERT_NE(window, 0u);
	client.WarpPointer(5, 5);

	// On the path line: the text file is passed over for the movie.
	ASSERT_EQ(client.DropFiles({notes, movie}, movieTarget.lineX, movieTarget.lineY), "");
	ASSERT_TRUE(probe.ReadLine(&line, 20s));
	EXPECT_EQ(line, "video_view " + movie);

	// On the box's border: the folder target takes the folder, not the movie.
	ASSERT_EQ(client.DropFiles({movie, folder}, folderTarget.borderX, folderTarget.borderY), "");
	ASSERT_TRUE(probe.ReadLine(&line, 20s));
	EXPECT_EQ(line, "dir_view " + folder);

	// Nothing of the wanted type: refused while dragged, and dropped all the
	// same, as some sources do, no line; the next drop is the next line.
	EXPECT_EQ(client.DropFiles({notes}, movieTarget.borderX, movieTarget.borderY),
		"the target refused the drop");
	ASSERT_EQ(client.DropFiles({notes}, movieTarget.borderX, movieTarget.borderY, true), "");
	ASSERT_EQ(client.DropFiles({movie}, movieTarget.borderX, movieTarget.borderY), "");
	ASSERT_TRUE(probe.ReadLine(&line, 20s));
	EXPECT_EQ(line, "video_view " + movie);

	client.Close(window);
	EXPECT_EQ(probe.Wait(20s), 0);
}
