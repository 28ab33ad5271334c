#pragma once
// One chain of libavfilter's filters, built for pictures of one format and
// size, that turns each picture given into one picture out: the colour
// science and the deinterlacing that the libraries keep, run in process.

#include <string>

#include <SupportDefs.h>

struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

class FilterGraph {
public:
	// The threads a chain is sliced over, on any machine (see Prepare).
	static constexpr int kSlices = 8;

	FilterGraph() = default;
	~FilterGraph();

	FilterGraph(const FilterGraph&) = delete;
	FilterGraph& operator=(const FilterGraph&) = delete;

	// Builds the chain (libavfilter's syntax) for pictures like this one,
	// unless the one built already is for them.
	status_t Prepare(const AVFrame* like, const std::string& chain);

	// The picture through the chain, into out (unreferenced first).
	status_t Run(const AVFrame* picture, AVFrame* out);

private:
	void Free();

	AVFilterGraph* fGraph = nullptr;
	AVFilterContext* fSource = nullptr;
	AVFilterContext* fSink = nullptr;
	struct Key {
		int format = -1, width = 0, height = 0;
		std::string chain;
		bool operator==(const Key&) const = default;
	} fKey;
};
