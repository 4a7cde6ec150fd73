// What the screenshot runner writes: each still as a PNG of the view at four times its size, and the
// clip as a raw frame file (the view at twice its size, 30 frames a second, no header: its name
// carries the frame size and rate) with a 24-bit WAV of the processed output, which the audio
// thread copies into a capture lent to it while the frames are taken. Every file is written whole
// and checked; one that cannot be written ends the run with an error, and an unfinished clip leaves
// no file behind.

#include "runs/ShotController.h"

#include "editor/PluginEditor.h"
#include "runs/RunFiles.h"

#include <cmath>

namespace
{
    constexpr double stillScale = 4.0, clipScale = 2.0;
    constexpr int framesPerSecond = 30;
    constexpr double clipBeats = ShotController::clipBars * ShotController::beatsPerBar;
    // Unbuffered: every row goes straight to the file, so a frame is whole there once it is emitted,
    // without the forced write to disk a flush costs (half a frame's time).
    constexpr size_t frameBufferBytes = 0;
    constexpr int bytesPerPixel = 4;

    int evenBelow (int size)
    {
        return size & ~1;
    }

    juce::String couldNotWrite (const juce::File& file)
    {
        return "Screenshots: could not write " + file.getFullPathName();
    }
}

//==============================================================================
void ShotController::capture (size_t index)
{
    const auto& shot = shots[index];
    auto& view = editor.blendComponent;
    const auto image = renderView (juce::Image::RGB, juce::roundToInt (view.getWidth() * stillScale),
                                   juce::roundToInt (view.getHeight() * stillScale));
    const auto file = stillsFolder.getChildFile (stillPrefix + kSubjects[shot.subject].name + "_" + themeName (shot.theme) + ".PNG");

    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;
    const bool written = format.writeImageToStream (image, png) && RunFiles::replaceWithBytes (file, png.getData(), png.getDataSize());
    closeOverlays();
    if (! written)
        return failRun (couldNotWrite (file));
    ++stillsWritten;
}

juce::Image ShotController::renderView (juce::Image::PixelFormat format, int width, int height) const
{
    juce::Image image (format, width, height, false);
    paintView (image);
    return image;
}

// The view off screen, with its children and any open overlay, over the theme's background; nothing
// is read back from the screen.
void ShotController::paintView (juce::Image& image) const
{
    auto& view = editor.blendComponent;
    juce::Graphics g (image);
    g.fillAll (activeSchemeOf (editor.processorRef).background);
    g.addTransform (juce::AffineTransform::scale ((float) image.getWidth() / (float) view.getWidth(),
                                                  (float) image.getHeight() / (float) view.getHeight()));
    view.paintEntireComponent (g, true);
}

//==============================================================================
// Half a beat before the clip's start bar: the frame file opens and the capture is lent to the
// audio thread, fully set up, from the played-sample count of the start beat on.
void ShotController::openClip (size_t index)
{
    const auto& clip = clips[index];
    auto& view = editor.blendComponent;
    auto& processor = editor.processorRef;

    frameWidth = evenBelow (juce::roundToInt (view.getWidth() * clipScale));
    frameHeight = evenBelow (juce::roundToInt (view.getHeight() * clipScale));
    frameCount = juce::roundToInt (secondsForBeats (clipBeats) * framesPerSecond);
    framesWritten = 0;
    frameImage = {};
    clipBaseName = juce::String ("Clip_Desktop_") + clipSubject + "_" + themeName (clip.theme);

    // An old recording of this name must not pass for this clip's audio.
    const auto audioFile = clipsFolder.getChildFile (clipBaseName + ".wav");
    frameFile = clipsFolder.getChildFile (clipBaseName + "_" + juce::String (frameWidth) + "x" + juce::String (frameHeight) + "_"
                                          + juce::String (framesPerSecond) + "fps.rgba");
    if (! audioFile.deleteFile())
        return failRun (couldNotWrite (audioFile));
    frameStream = RunFiles::openReplacing (frameFile, frameBufferBytes);
    if (frameStream == nullptr)
        return failRun (couldNotWrite (frameFile));

    withdrawCapture();
    auto capture = std::make_unique<KorvaneAudioProcessor::ClipAudioCapture>();
    capture->buffer.setSize (std::max (1, processor.getMainBusNumOutputChannels()),
                             std::max (1, juce::roundToInt (secondsForBeats (clipBeats) * processor.getSampleRate())));
    capture->buffer.clear();
    capture->written = 0;
    capture->lastClock = -1;
    capture->startSample = clockSampleFor (clip.startBar * beatsPerBar);
    clipAudio = std::move (capture);
    processor.publishClipCapture (clipAudio.get());
}

// One frame per 1/30 s of clock time from the start beat on: a late tick paints the view once and
// repeats that picture for every frame it owes.
void ShotController::writeDueFrames (double startBeat, double beats)
{
    const double beatsPerFrame = bpm() / 60.0 / framesPerSecond;
    const int due = std::min (frameCount, (int) std::floor ((beats - startBeat) / beatsPerFrame) + 1);
    if (due <= framesWritten)
        return;
    renderClipFrame();
    while (framesWritten < due)
        if (! emitClipFrame())
            return failRun (couldNotWrite (frameFile));
}

void ShotController::renderClipFrame()
{
    if (! frameImage.isValid())
        frameImage = juce::Image (juce::Image::ARGB, frameWidth, frameHeight, false);
    paintView (frameImage);
}

// Rows from the top, only each row's pixels (not the image's row stride); an ARGB pixel lies in
// memory as blue, green, red, alpha on this little-endian platform, which is the file's order.
// Every row's write is checked, so a failed write is noticed at its frame; the file is flushed to
// disk once, when it closes.
bool ShotController::emitClipFrame()
{
    const juce::Image::BitmapData pixels (frameImage, juce::Image::BitmapData::readOnly);
    bool written = true;
    for (int y = 0; y < frameHeight && written; ++y)
        written = frameStream->write (pixels.getLinePointer (y), (size_t) frameWidth * bytesPerPixel);
    ++framesWritten;
    return written && frameStream->getStatus().wasOk();
}

//==============================================================================
// From here on the audio thread no longer touches the capture.
void ShotController::withdrawCapture()
{
    editor.processorRef.withdrawClipCapture();
}

// keep: the clip is complete, so its frames stay and its audio is written; otherwise (or when a
// file cannot be written) the frame file goes, so an unfinished clip leaves nothing behind.
void ShotController::closeClipFile (bool keep)
{
    withdrawCapture();
    juce::String failure;
    if (frameStream != nullptr)
    {
        const bool framesWhole = RunFiles::flushedWhole (*frameStream);
        frameStream.reset();
        if (keep && ! framesWhole)
            failure = couldNotWrite (frameFile);
        else if (keep && ! writeClipAudio())
            failure = couldNotWrite (clipsFolder.getChildFile (clipBaseName + ".wav"));

        if (keep && failure.isEmpty())
            ++clipsWritten;
        else
            frameFile.deleteFile();
    }
    clipAudio.reset();
    if (failure.isNotEmpty())
        failRun (failure);
}

// An empty capture (no audio reached the clip) writes no file.
bool ShotController::writeClipAudio()
{
    if (clipAudio == nullptr || clipAudio->written <= 0)
        return true;

    juce::MemoryBlock bytes;
    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), editor.processorRef.getSampleRate(),
                                                                              (unsigned int) clipAudio->buffer.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns it now, and finishes the file when it goes
        if (! writer->writeFromAudioSampleBuffer (clipAudio->buffer, 0, clipAudio->written))
            return false;
    }
    return RunFiles::replaceWithBytes (clipsFolder.getChildFile (clipBaseName + ".wav"), bytes.getData(), bytes.getSize());
}
