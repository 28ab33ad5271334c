#include "FilterGraph.h"

#include "Libav.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

FilterGraph::~FilterGraph()
{
	Free();
}

void FilterGraph::Free()
{
	avfilter_graph_free(&fGraph);
	fSource = nullptr;
	fSink = nullptr;
	fKey = Key();
}

status_t FilterGraph::Prepare(const AVFrame* like, const std::string& chain)
{
	Key key = {like->format, like->width, like->height, chain};
	if (fGraph && key == fKey)
		return B_OK;
	Free();
	fGraph = avfilter_graph_alloc();
	if (!fGraph)
		return B_NO_MEMORY;
	// Always the same slices, whatever the cores: zscale resamples each
	// slice apart, and its pixels follow the number of slices. Eight keep
	// most machines' cores busy, and cost little where there are two.
	fGraph->nb_threads = kSlices;

	// The aspect is the picture's own business here; the chain keeps the size.
	std::string arguments = "video_size=" + std::to_string(like->width) + "x"
		+ std::to_string(like->height) + ":pix_fmt=" + std::to_string(like->format)
		+ ":time_base=1/1:pixel_aspect=1/1";
	int error = avfilter_graph_create_filter(&fSource, avfilter_get_by_name("buffer"), "in",
		arguments.c_str(), nullptr, fGraph);
	if (error >= 0)
		error = avfilter_graph_create_filter(&fSink, avfilter_get_by_name("buffersink"), "out",
			nullptr, nullptr, fGraph);
	AVFilterInOut* outputs = nullptr;
	AVFilterInOut* inputs = nullptr;
	if (error >= 0) {
		outputs = avfilter_inout_alloc();
		inputs = avfilter_inout_alloc();
		if (!outputs || !inputs)
			error = AVERROR(ENOMEM);
	}
	if (error >= 0) {
		outputs->name = av_strdup("in");
		outputs->filter_ctx = fSource;
		inputs->name = av_strdup("out");
		inputs->filter_ctx = fSink;
		if (!outputs->name || !inputs->name)
			error = AVERROR(ENOMEM);
	}
	if (error >= 0)
		error = avfilter_graph_parse_ptr(fGraph, chain.c_str(), &inputs, &outputs, nullptr);
	avfilter_inout_free(&inputs);
	avfilter_inout_free(&outputs);
	if (error >= 0)
		error = avfilter_graph_config(fGraph, nullptr);
	if (error < 0) {
		Free();
		return status_for_averror(error, B_MEDIA_BAD_CLIP_FORMAT);
	}
	fKey = key;
	return B_OK;
}

status_t FilterGraph::Run(const AVFrame* picture, AVFrame* out)
{
	av_frame_unref(out);
	if (!fGraph)
		return B_NO_INIT;
	// The source takes a reference of its own; the caller's picture stays.
	int error = av_buffersrc_add_frame_flags(fSource, const_cast<AVFrame*>(picture),
		AV_BUFFERSRC_FLAG_KEEP_REF);
	if (error >= 0)
		error = av_buffersink_get_frame(fSink, out);
	if (error == AVERROR(EAGAIN)) {
		// A filter that holds each picture until the next (the deinterlacer
		// does, to time its output) gives it up at the end of the stream.
		// The chain is then spent, and built again for the next picture: a
		// still's picture must never come out for another's.
		error = av_buffersrc_add_frame_flags(fSource, nullptr, 0);
		if (error >= 0)
			error = av_buffersink_get_frame(fSink, out);
		Free();
	}
	if (error < 0) {
		Free();
		av_frame_unref(out);
		return status_for_averror(error, B_MEDIA_BAD_CLIP_FORMAT);
	}
	return B_OK;
}
