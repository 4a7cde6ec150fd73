// What the screenshot runner writes: each still as a PNG of the view at four times its size, and the
// clip as a raw frame file (the view at twice its size, 30 frames a second, no header: its name
// carries the frame size and rate) with a 24-bit WAV of the processed output, which the audio
// thread copies into a capture lent to it while the frames are taken. Every file is written whole
// and checked; one that cannot be written ends the run with an error, and an unfinished clip leaves
// no file behind. Nothing is forced to disk (RunFiles).

#include "runs/ShotController.h"

#include "editor/PluginEditor.h"
#include "runs/RunFiles.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr double stillScale = 4.0, clipScale = 2.0;
    constexpr int framesPerSecond = 30;
    constexpr double clipBeats = ShotController::clipBars * ShotController::beatsPerBar;
    constexpr int bytesPerPixel = 4;
    // A frame goes to the file in writes of this size, which the system takes several times faster
    // than rows or whole frames (measured for a clip's 1.6 GB: 0.3 s against 1.5 to 2 s).
    constexpr size_t frameWriteBytes = 256 * 1024;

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
    frameBytes.free();
    clipBaseName = juce::String ("Clip_Desktop_") + clipSubject + "_" + themeName (clip.theme);

    // An old recording of this name must not pass for this clip's audio.
    const auto audioFile = clipsFolder.getChildFile (clipBaseName + ".wav");
    frameFile = clipsFolder.getChildFile (clipBaseName + "_" + juce::String (frameWidth) + "x" + juce::String (frameHeight) + "_"
                                          + juce::String (framesPerSecond) + "fps.rgba");
    if (! audioFile.deleteFile())
        return failRun (couldNotWrite (audioFile));
    frameStream = RunFiles::openReplacing (frameFile);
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

// The picture is painted, then gathered into the frame as the file holds it: rows from the top, only
// each row's pixels (not the image's row stride); an ARGB pixel lies in memory as blue, green, red,
// alpha on this little-endian platform, which is the file's order.
void ShotController::renderClipFrame()
{
    const auto rowBytes = (size_t) frameWidth * bytesPerPixel;
    if (! frameImage.isValid())
    {
        frameImage = juce::Image (juce::Image::ARGB, frameWidth, frameHeight, false);
        frameBytes.malloc (rowBytes * (size_t) frameHeight);
    }
    paintView (frameImage);

    const juce::Image::BitmapData pixels (frameImage, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < frameHeight; ++y)
        std::memcpy (frameBytes + rowBytes * (size_t) y, pixels.getLinePointer (y), rowBytes);
}

// Every write is checked whole, so the frame is in the file once it is emitted and a failed write is
// noticed at its frame.
bool ShotController::emitClipFrame()
{
    ++framesWritten;
    const auto size = (size_t) frameWidth * bytesPerPixel * (size_t) frameHeight;
    for (size_t offset = 0; offset < size; offset += frameWriteBytes)
        if (! frameStream->write (frameBytes + offset, std::min (frameWriteBytes, size - offset)))
            return false;
    return true;
}

//==============================================================================
// From here on the audio thread no longer touches the capture.
void ShotController::withdrawCapture()
{
    editor.processorRef.withdrawClipCapture();
}

// keep: the clip is complete, so its frames stay and its audio is written, or the run fails when the
// audio cannot be. Otherwise the clip was cut short (the run ended before its last frame). Either
// way a clip that is not whole leaves no file behind, and the run's end names the loss.
void ShotController::closeClipFile (bool keep)
{
    withdrawCapture();
    juce::String loss;
    if (frameStream != nullptr)
    {
        frameStream.reset();
        if (! keep)
            loss = "Screenshots: the clip was cut short, so its partial file was deleted: " + frameFile.getFullPathName();
        else if (! writeClipAudio())
            loss = couldNotWrite (clipsFolder.getChildFile (clipBaseName + ".wav"));

        if (loss.isEmpty())
            ++clipsWritten;
        else
            frameFile.deleteFile();
    }
    clipAudio.reset();
    if (loss.isEmpty())
        return;
    if (keep)
        failRun (loss);
    else if (runError.isEmpty()) // the run is ending already; a reason it failed for comes first
        runError = loss;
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
