// What a drop costs: ZFileUtils::IsThisType on files whose type comes from a
// stored attribute, from the name alone, and from reading the content.
//
//   bench_storage [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <Entry.h>
#include <ZFileUtils.h>

namespace {

// Filled by main before the benchmarks run, because their static paths are built from it on first
// use.
std::string gFolder;

std::string MakeFile(const char* name, const std::string& content)
{
	std::string path = gFolder + "/" + name;
	FILE* file = fopen(path.c_str(), "wb");
	// fclose is checked too, since buffered bytes may reach the disk only then and fail there.
	if (!file || fwrite(content.data(), 1, content.size(), file) != content.size()
		|| fclose(file) != 0) {
		fprintf(stderr, "bench_storage: cannot write %s\n", path.c_str());
		exit(1);
	}
	return path;
}

void Ask(benchmark::State& state, const std::string& path, const char* wanted)
{
	entry_ref ref;
	if (get_ref_for_path(path.c_str(), &ref) != B_OK) {
		state.SkipWithError("no ref");
		return;
	}
	// The ref is resolved once above, so the timed loop holds the type question alone.
	for (auto _ : state)
		benchmark::DoNotOptimize(ZFileUtils::IsThisType(&ref, wanted));
}

// An ISO base media header: enough for the content rules to call it MP4.
std::string Mp4Head()
{
	// The length is explicit because the literal holds zero bytes. 0x20 is the box's own size: 4
	// size + 4 "ftyp" + 4 brand + 4 version + 16 for four brands = 32. The literal is split
	// because \x20 would otherwise take the f of ftyp as another hex digit.
	std::string head("\0\0\0\x20" "ftypisom\0\0\x02\0isomiso2avc1mp41", 32);
	head.append(4096, '\0');
	return head;
}

void StoredType(benchmark::State& state)
{
	// Static, so the file is made once although the library may call this function repeatedly to
	// settle the iteration count.
	static std::string path = [] {
		std::string p = MakeFile("stored", "no content worth reading");
		const char type[] = "video/mp4";
		// The size leaves out the terminating zero. A failure only warns, and the benchmark still
		// runs.
		if (setxattr(p.c_str(), "user.mime_type", type, sizeof(type) - 1, 0) != 0)
			fprintf(stderr, "bench_storage: this file system keeps no user attributes\n");
		return p;
	}();
	Ask(state, path, "video");
}

void TypeFromName(benchmark::State& state)
{
	static std::string path = MakeFile("movie.mp4", Mp4Head());
	Ask(state, path, "video");
}

void TypeFromContent(benchmark::State& state)
{
	static std::string path = MakeFile("movie-without-extension", Mp4Head());
	Ask(state, path, "video");
}

void Folder(benchmark::State& state)
{
	Ask(state, gFolder, "application/x-vnd.Be-directory");
}

BENCHMARK(StoredType);
BENCHMARK(TypeFromName);
BENCHMARK(TypeFromContent);
BENCHMARK(Folder);

} // namespace

int main(int argc, char** argv)
{
	// A writable array, because mkdtemp replaces the X's in place.
	char folder[] = "/tmp/bench_storage.XXXXXX";
	if (!mkdtemp(folder))
		return 1;
	gFolder = folder;
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	std::error_code error;
	std::filesystem::remove_all(gFolder, error);
	return 0;
}
