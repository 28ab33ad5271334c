/*
 * Turns the option strings into a RunPlan, one after the other, and stops at the first that does
 * not read. Numbers go through parse_integer, and a refused value through wants, whose status
 * make_plan returns. The plan is filled along the way, so after a nonzero return it is only partly
 * set.
 */
#include "RunPlan.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Report.h"
#include "SceneScan.h"

namespace {

// Accepts the whole string or nothing: "12x" stops at the x and is refused. The upper limit is
// INT32_MAX for each option, and *value is left alone on failure.
bool parse_integer(const char* text, long long minimum, long long* value)
{
	if (!text || !*text)
		return false;
	char* end = nullptr;
	// strtoll sets errno on overflow but does not clear it on success, so an old error would look
	// like a new one.
	errno = 0;
	long long parsed = strtoll(text, &end, 10);
	if (errno != 0 || *end != '\0' || parsed < minimum || parsed > INT32_MAX)
		return false;
	*value = parsed;
	return true;
}

// "--every wants a whole number of 1 or more, not "x"".
int wants(const char* option, const char* what, const char* given)
{
	return bad_usage(std::string(option) + " wants " + what + ", not \"" + given + "\"");
}

} // namespace

int make_plan(const Options& options, RunPlan* plan)
{
	// Only image output asks the translators: --info and --raw start without
	// loading them.
	plan->images = !options.raw && !options.info;
	if (plan->images) {
		std::vector<OutputFormat> formats = OutputFormats::List();
		const OutputFormat* format = options.format ? OutputFormats::Find(formats, options.format)
			: (formats.empty() ? nullptr : &formats[0]);
		if (!format) {
			if (options.format)
				return bad_usage(std::string("no image format \"") + options.format
					+ "\" (see --list-formats)", false);
			fprintf(stderr, "%s: no image format is available\n", kToolName);
			return kFailed;
		}
		// Copied because format points into the local list, which is gone after this block.
		plan->format = *format;
	}

	std::string error;
	if (options.frames && !plan->selection.ParseList(options.frames, &error))
		return bad_usage(error);
	long long every = 0;
	if (options.every) {
		if (!parse_integer(options.every, 1, &every))
			return wants("--every", "a whole number of 1 or more", options.every);
		plan->selection.SetEvery(every);
	}
	if (options.at && !plan->times.Parse(options.at, &error))
		return bad_usage(error);
	plan->sceneThreshold = SceneScan::kDefaultThreshold;
	if (options.sceneThreshold) {
		char* end = nullptr;
		double threshold = strtod(options.sceneThreshold, &end);
		// The range is tested by negation so that "nan", which strtod reads, is refused as well:
		// each comparison with it is false. 0 is accepted, 1 is not.
		if (!*options.sceneThreshold || *end != '\0' || !(threshold >= 0 && threshold < 1))
			return wants("--scenes", "a threshold from 0 up to 1", options.sceneThreshold);
		plan->sceneThreshold = threshold;
	}
	long long initialNumber = 0;
	if (options.initialNumber && !parse_integer(options.initialNumber, INT32_MIN,
			&initialNumber))
		return wants("--initial-number", "a whole number", options.initialNumber);
	long long digits = 0;
	// The minimum of 1 means that digits is 0 only when the option was not given.
	if (options.digits && (!parse_integer(options.digits, 1, &digits) || digits > 18))
		return wants("--digits", "a whole number from 1 to 18", options.digits);
	long long threads = 0;
	if (options.threads && (!parse_integer(options.threads, 1, &threads) || threads > 1024))
		return wants("--threads", "a whole number from 1 to 1024", options.threads);
	plan->threads = int(threads);

	std::string suffix;
	// A given suffix is used as it stands, with no dot added; otherwise the extension "png"
	// becomes ".png", and runs without images get none.
	if (options.suffix)
		suffix = options.suffix;
	else if (plan->images && !plan->format.extension.empty())
		suffix = "." + plan->format.extension;
	plan->names = FileNames(options.out, options.prefix, int32(initialNumber), suffix,
		int(digits));
	return 0;
}

int list_formats()
{
	for (const OutputFormat& format : OutputFormats::List())
		printf("%s\t%s\n", format.name.c_str(), format.extension.c_str());
	// printf may only fill the buffer, so a write error can first show up in this flush.
	if (fflush(stdout) != 0)
		return failed("standard output", strerror(errno));
	return 0;
}
