// What `cmake --install` lays out under the prefix, installed into a
// DESTDIR: the programs, a launcher entry and metainfo that the desktop's
// validators accept, an icon at every size it names, and the manual pages.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SplitProcess.h"

namespace {

namespace fs = std::filesystem;
using split_process::Quote;
using split_process::Slurp;

// Names the installed icons, desktop file and metainfo, and appears inside the last two; the tests
// build paths and expected text from this one value.
const std::string kId = CADRELLE_APP_ID;

// Runs a shell command; its exit status, and what it said in *output.
int Shell(const std::string& command, std::string* output)
{
	// Cleared first, so a caller can reuse one string for several commands, and a failed start
	// leaves it empty.
	output->clear();
	// The redirection folds stderr into the pipe, so error text reaches the test's failure
	// message. It is appended to the end, so it covers just the last command if the string holds
	// several.
	FILE* pipe = popen((command + " 2>&1").c_str(), "r");
	if (!pipe)
		return -1;
	char buffer[4096];
	size_t got;
	// Read to the end before pclose, so the command can't block on a full pipe while it is being
	// waited for.
	while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
		output->append(buffer, got);
	int status = pclose(pipe);
	// A command ended by a signal has no exit status; it gives -1, like one that could not be
	// started.
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OnPath(const std::string& program)
{
	std::string output;
	return Shell("command -v " + program, &output) == 0;
}

// A PNG's size, from its header.
bool PngSize(const fs::path& path, unsigned* width, unsigned* height)
{
	std::string bytes = Slurp(path.string());
	// A PNG begins with 8 signature bytes, a 4-byte chunk length and the type IHDR at 12; width
	// and height follow at 16 and 20, so 24 bytes is the least that can be read. On failure the
	// outputs stay untouched.
	if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0
		|| bytes.compare(12, 4, "IHDR") != 0)
		return false;
	// Reads four bytes, highest first: 00 00 01 00 gives 256. The cast through unsigned char
	// matters where char is signed, since bytes from 0x80 up would otherwise spread their sign
	// over the upper bits.
	auto big = [&](size_t at) {
		return unsigned((unsigned char)bytes[at]) << 24 | unsigned((unsigned char)bytes[at + 1]) << 16
			| unsigned((unsigned char)bytes[at + 2]) << 8 | unsigned((unsigned char)bytes[at + 3]);
	};
	*width = big(16);
	*height = big(20);
	return true;
}

class InstallTree : public testing::Test {
protected:
	// Installs once for the whole suite; the tests only read the tree through the two static
	// paths. With DESTDIR /tmp/x and prefix /usr, the files land under /tmp/x/usr.
	static void SetUpTestSuite()
	{
		char pattern[] = "/tmp/install_tree.XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		// Stored before the install runs, so that the teardown removes the folder even when the
		// install fails.
		sDestDir = pattern;
		std::string output;
		int status = Shell("DESTDIR=" + Quote(sDestDir) + " " + Quote(CADRELLE_CMAKE)
			+ " --install " + Quote(CADRELLE_BUILD_DIR) + " --prefix /usr", &output);
		ASSERT_EQ(status, 0) << output;
		sPrefix = fs::path(sDestDir) / "usr";
	}

	static void TearDownTestSuite()
	{
		std::error_code error;
		// The overload with an error code doesn't throw, so a removal that fails can't end the
		// test program.
		fs::remove_all(sDestDir, error);
	}

	static std::string sDestDir;
	static fs::path sPrefix;
};

std::string InstallTree::sDestDir;
fs::path InstallTree::sPrefix;

TEST_F(InstallTree, ProgramsAndManualPages)
{
	for (const char* program : {"bin/cadrelle", "bin/cadrelle-split"}) {
		SCOPED_TRACE(program);
		EXPECT_EQ(access((sPrefix / program).c_str(), X_OK), 0);
	}
	// The installed companion runs and names itself.
	std::string output;
	EXPECT_EQ(Shell(Quote((sPrefix / "bin/cadrelle-split").string()) + " --version", &output), 0);
	// rfind with position 0 can match only at the start, which makes this a test for a prefix.
	EXPECT_EQ(output.rfind("cadrelle-split ", 0), 0u) << output;

	struct Page {
		const char* path;
		std::vector<std::string> sections;
	} pages[] = {
		{"share/man/man1/cadrelle-split.1.gz",
			{"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES", "FILES"}},
		{"share/man/man1/cadrelle.1.gz", {"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS"}},
	};
	for (const Page& page : pages) {
		SCOPED_TRACE(page.path);
		ASSERT_EQ(Shell("gzip -dc " + Quote((sPrefix / page.path).string()), &output), 0)
			<< output;
		// The line breaks on both sides make the heading fill its line, so a longer heading that
		// merely contains the name doesn't count.
		for (const std::string& section : page.sections)
			EXPECT_NE(output.find("\n.SH " + section + "\n"), std::string::npos) << section;
	}
}

TEST_F(InstallTree, IconAtEverySizeInTheHicolorTheme)
{
	fs::path theme = sPrefix / "share/icons/hicolor";
	std::string svg = Slurp((theme / "scalable/apps" / (kId + ".svg")).string());
	EXPECT_NE(svg.find("<svg"), std::string::npos);
	for (unsigned size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u}) {
		SCOPED_TRACE(size);
		std::string folder = std::to_string(size) + "x" + std::to_string(size);
		unsigned width = 0;
		unsigned height = 0;
		ASSERT_TRUE(PngSize(theme / folder / "apps" / (kId + ".png"), &width, &height));
		EXPECT_EQ(width, size);
		EXPECT_EQ(height, size);
	}
}

TEST_F(InstallTree, LauncherEntryAndMetainfoPassTheirValidators)
{
	fs::path desktop = sPrefix / "share/applications" / (kId + ".desktop");
	fs::path metainfo = sPrefix / "share/metainfo" / (kId + ".metainfo.xml");
	std::string entry = Slurp(desktop.string());
	EXPECT_NE(entry.find("\nExec=cadrelle\n"), std::string::npos) << entry;
	EXPECT_NE(entry.find("\nIcon=" + kId + "\n"), std::string::npos) << entry;
	std::string component = Slurp(metainfo.string());
	EXPECT_NE(component.find("<id>" + kId + "</id>"), std::string::npos);
	EXPECT_NE(component.find("<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>"),
		std::string::npos);
	// The screenshot is the README's picture, at the size the file has now.
	fs::path picture = fs::path(CADRELLE_SOURCE_DIR) / "docs/cadrelle-window.png";
	EXPECT_NE(Slurp((fs::path(CADRELLE_SOURCE_DIR) / "README.md").string())
			.find("(docs/cadrelle-window.png)"),
		std::string::npos);
	unsigned width = 0;
	unsigned height = 0;
	ASSERT_TRUE(PngSize(picture, &width, &height)) << picture;
	// Built from the picture's real size, so replacing the picture without updating the metainfo
	// fails here.
	std::string image = "<image type=\"source\" width=\"" + std::to_string(width)
		+ "\" height=\"" + std::to_string(height) + "\">";
	size_t at = component.find(image);
	ASSERT_NE(at, std::string::npos) << image << "\n" << component;
	size_t end = component.find("</image>", at);
	ASSERT_NE(end, std::string::npos);
	// The address is what stands between the end of the opening tag and the closing one.
	std::string url = component.substr(at + image.size(), end - at - image.size());
	EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
	EXPECT_TRUE(url.ends_with("/docs/cadrelle-window.png")) << url;

	// Checked only now, so the text checks above still run on a machine without the validators.
	if (!OnPath("desktop-file-validate") || !OnPath("appstreamcli"))
		GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) or appstreamcli (appstream) "
						"is not installed";
	std::string output;
	EXPECT_EQ(Shell("desktop-file-validate " + Quote(desktop.string()), &output), 0) << output;
	// Stricter than the exit status: a warning that leaves the status at 0 fails too.
	EXPECT_EQ(output, "");
	EXPECT_EQ(Shell("appstreamcli validate --no-net " + Quote(metainfo.string()), &output), 0)
		<< output;
}

} // namespace
