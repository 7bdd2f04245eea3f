// The editor's side of the page protocol, run inside the page before any of its
// scripts (Playwright's addInitScript), as the plug-in's browser view would.
//
// Like the real browser view it gives the page window.__JUCE__ with postMessage and
// initialisationData (the eleven native functions, four slider relays and two toggle
// relays); the harness then runs the framework's own check_native_interop.js as the
// next init script, which adds the backend object exactly as the framework's injected
// integration script does. Messages from the page are handled as the framework's
// relays, parameter attachments and native functions handle them, and answers go
// back through backend.emitByBackend(eventId, jsonText) on a later task, as the
// framework's evaluateJavascript call does.
//
// Tests reach the emulation as window.__quiveraEditor: what the page sent, the
// parameters as the host sees them, the preset library, and the answers its dialogs
// give.

function installEditorEmulation (config)
{
    config = config || {};

    const NATIVE_FUNCTIONS = [
        "savePreset", "savePresetWithDialog", "loadPreset", "getPresetList", "getCurrentPreset",
        "selectNextPreset", "selectPreviousPreset", "deletePreset", "isFactoryPreset",
        "getPluginVersion", "loadPresetFromFile",
    ];

    // The six parameters as the processor declares them: plain ranges, 0.1 grids, defaults.
    const parameters = {
        speed:     { kind: "slider", name: "Speed",      label: "Hz", index: 0, start: 0.1, end: 20,  interval: 0.1, value: 4.4 / 19.9 },
        depth:     { kind: "slider", name: "Depth",      label: "%",  index: 1, start: 0,   end: 100, interval: 0.1, value: 0.75 },
        waveform:  { kind: "slider", name: "Waveform",   label: "",   index: 2, start: 0,   end: 5,   interval: 1,   value: 0 },
        smoothing: { kind: "slider", name: "Smoothing",  label: "%",  index: 3, start: 0,   end: 100, interval: 0.1, value: 0.3 },
        panSync:   { kind: "toggle", name: "Pan Sync",   label: "",   index: 4, start: 0,   end: 1,   interval: 1,   value: 0 },
        tempoSync: { kind: "toggle", name: "Tempo Sync", label: "",   index: 5, start: 0,   end: 1,   interval: 1,   value: 0 },
    };

    // The ten factory presets, as normalised values in parameter order.
    const FACTORY_PRESETS = {
        "Default":          [0.221, 0.75, 0,   0.3,  0, 0],
        "Slow Pulse":       [0.05,  0.85, 0,   0.5,  0, 0],
        "Fast Chop":        [0.75,  1,    0.8, 0.1,  0, 0],
        "Auto-Pan":         [0.3,   0.8,  0,   0.4,  1, 0],
        "Subtle":           [0.2,   0.35, 0,   0.6,  0, 0],
        "Helicopter":       [0.598, 0.9,  0.2, 0.05, 0, 0],
        "Vintage Amp":      [0.271, 0.55, 0,   0.7,  0, 0],
        "Synced Sidechain": [0.397, 1,    1,   0.15, 0, 1],
        "Wide Stereo":      [0.095, 0.6,  0.2, 0.45, 1, 0],
        "Glitch":           [0.899, 1,    0.6, 0,    0, 0],
    };

    const parameterIds = Object.keys (parameters);
    const f32 = Math.fround;
    const clamp01 = (x) => Math.min (1, Math.max (0, x));
    const approximatelyEqual = (a, b) => Math.abs (a - b) <= 1.0e-6 * Math.max (1, Math.abs (a), Math.abs (b));

    function toPlain (parameter, normalised)
    {
        const n = clamp01 (normalised);

        if (parameter.kind === "toggle")
            return n >= 0.5 ? 1 : 0;

        const raw = parameter.start + n * (parameter.end - parameter.start);
        const snapped = parameter.start + parameter.interval * Math.floor ((raw - parameter.start) / parameter.interval + 0.5);
        return f32 (Math.min (parameter.end, Math.max (parameter.start, snapped)));
    }

    function toNormalised (parameter, plain)
    {
        return f32 (clamp01 ((plain - parameter.start) / (parameter.end - parameter.start)));
    }

    const editor = {
        received: [],          // every message the page posted, parsed: { eventId, payload }
        sent: [],              // every event sent to the page: { eventId, payload }
        nativeCalls: [],       // { name, params }
        gestures: [],          // { id, phase: "begin" | "end" }
        hostChanges: [],       // { id, normalised } as the host is told
        pendingSends: 0,
        relaysHeld: Boolean (config.holdRelays),
        heldInitialRequests: [],
        dialogAnswers: { savePresetWithDialog: [], loadPresetFromFile: [] },
        unansweredDialogs: 0,
        failingLoads: new Set (config.failingLoads || []),
        version: "1.4.7",
    };

    // Parameter state ---------------------------------------------------------------

    for (const [id, normalised] of Object.entries (config.parameters || {}))
        parameters[id].value = toNormalised (parameters[id], toPlain (parameters[id], normalised));

    const relayValues = {};

    // The real editor's reports cross processes and the message loop; reportDelayMs holds
    // each parameter report back that long, so that several page steps can go out before
    // the report of the first comes back.
    const reportDelayMs = config.reportDelayMs || 0;

    function send (eventId, payload, delayMs = 0)
    {
        editor.sent.push ({ eventId, payload });
        ++editor.pendingSends;

        setTimeout (() =>
        {
            --editor.pendingSends;
            window.__JUCE__.backend.emitByBackend (eventId, JSON.stringify (payload));
        }, delayMs);
    }

    function relayEventId (id)
    {
        return (parameters[id].kind === "slider" ? "__juce__slider" : "__juce__toggle") + id;
    }

    // What a parameter attachment sends when its parameter has changed.
    function reportToPage (id)
    {
        const parameter = parameters[id];
        const plain = toPlain (parameter, parameter.value);

        if (parameter.kind === "slider")
        {
            relayValues[id] = plain;
            send (relayEventId (id), { eventType: "valueChanged", value: plain }, reportDelayMs);
        }
        else
        {
            send (relayEventId (id), { eventType: "valueChanged", value: plain >= 0.5 }, reportDelayMs);
        }
    }

    // setValueNotifyingHost: the parameter snaps, the host hears it, the attachment reports it.
    function setParameter (id, normalised)
    {
        const parameter = parameters[id];
        parameter.value = toNormalised (parameter, toPlain (parameter, normalised));
        editor.hostChanges.push ({ id, normalised: parameter.value });
        reportToPage (id);
    }

    function sendInitialUpdate (id)
    {
        const parameter = parameters[id];

        if (parameter.kind === "slider")
        {
            send (relayEventId (id), {
                eventType: "propertiesChanged",
                start: parameter.start,
                end: parameter.end,
                skew: 1,
                name: parameter.name,
                label: parameter.label,
                numSteps: Math.floor ((parameter.end - parameter.start) / parameter.interval) + 1,
                interval: parameter.interval,
                parameterIndex: parameter.index,
            });
        }
        else
        {
            send (relayEventId (id), { eventType: "propertiesChanged", name: parameter.name, parameterIndex: parameter.index });
        }

        reportToPage (id);
    }

    // While a test holds the relays, first updates wait for releaseRelays().
    function answerInitialRequest (id)
    {
        if (editor.relaysHeld)
            editor.heldInitialRequests.push (id);
        else
            sendInitialUpdate (id);
    }

    function handleSliderEvent (id, event)
    {
        const parameter = parameters[id];

        switch (event.eventType)
        {
            case "requestInitialUpdate":
                answerInitialRequest (id);
                break;

            case "valueChanged":
            {
                const previous = relayValues[id];
                relayValues[id] = event.value;

                if (previous !== undefined && approximatelyEqual (previous, event.value))
                    break;

                // The attachment changes the parameter only when the normalised value differs.
                const normalised = clamp01 ((event.value - parameter.start) / (parameter.end - parameter.start));

                if (! approximatelyEqual (parameter.value, normalised))
                    setParameter (id, normalised);
                break;
            }

            case "sliderDragStarted":
                editor.gestures.push ({ id, phase: "begin" });
                break;

            case "sliderDragEnded":
                editor.gestures.push ({ id, phase: "end" });
                break;

            default:
                throw new Error ("unknown slider event " + JSON.stringify (event));
        }
    }

    function handleToggleEvent (id, event)
    {
        const parameter = parameters[id];

        switch (event.eventType)
        {
            case "requestInitialUpdate":
                answerInitialRequest (id);
                break;

            case "valueChanged":
            {
                // A complete gesture around one change, made only when the value differs.
                const normalised = event.value ? 1 : 0;

                if (! approximatelyEqual (parameter.value, normalised))
                {
                    editor.gestures.push ({ id, phase: "begin" });
                    setParameter (id, normalised);
                    editor.gestures.push ({ id, phase: "end" });
                }
                break;
            }

            default:
                throw new Error ("unknown toggle event " + JSON.stringify (event));
        }
    }

    // Preset library ----------------------------------------------------------------

    const factoryNames = config.factoryPresets !== undefined ? [...config.factoryPresets] : Object.keys (FACTORY_PRESETS);
    const userPresets = new Map ((config.userPresets || []).map ((name) => [name, parameterIds.map ((id) => parameters[id].value)]));
    let currentPresetName = config.currentPreset !== undefined ? config.currentPreset : "Default";

    const compareIgnoringCase = (a, b) =>
    {
        const x = a.toUpperCase();
        const y = b.toUpperCase();
        return x < y ? -1 : x > y ? 1 : 0;
    };

    function presetList()
    {
        const names = [...factoryNames];

        for (const name of userPresets.keys())
            if (! names.includes (name))
                names.push (name);

        return names.sort (compareIgnoringCase);
    }

    function stepName (offset)
    {
        const names = presetList();

        if (names.length === 0)
            return currentPresetName;

        const index = names.indexOf (currentPresetName);
        return index >= 0 ? names[(index + offset + names.length) % names.length] : names[0];
    }

    function applyPreset (values)
    {
        parameterIds.forEach ((id, index) => setParameter (id, values[index]));
    }

    function loadPresetByName (name)
    {
        if (name === "" || editor.failingLoads.has (name))
            return false;

        const values = factoryNames.includes (name) ? FACTORY_PRESETS[name] || parameterIds.map ((id) => parameters[id].value)
                                                    : userPresets.get (name);

        if (values === undefined)
            return false;

        applyPreset (values);
        currentPresetName = name;
        return true;
    }

    function savePresetByName (name)
    {
        if (name === "" || factoryNames.includes (name))
            return false;

        userPresets.set (name, parameterIds.map ((id) => parameters[id].value));
        currentPresetName = name;
        return true;
    }

    function deletePresetByName (name)
    {
        if (name === "" || factoryNames.includes (name) || ! userPresets.has (name))
            return false;

        userPresets.delete (name);

        if (currentPresetName === name)
            currentPresetName = "Default";

        return true;
    }

    // juce::var::toString of the first argument, as the name-taking functions read it.
    function nameArgument (params)
    {
        const value = params[0];

        if (value === null || value === undefined)
            return "";

        if (value === true || value === false)
            return value ? "1" : "0";

        return String (value);
    }

    const answer = (success, name) => ({ success, name: success ? name : "" });

    // What the user does in a dialog: { cancel: true }, { fileName } (a chosen file's name without
    // extension; for the open dialog also { invalid: true } for a file that is not a preset), or
    // { raw } to answer exactly that object, or { hold: true } to leave the dialog open.
    function runDialog (functionName, complete)
    {
        const choice = editor.dialogAnswers[functionName].shift() || { cancel: true };

        if (choice.hold)
        {
            ++editor.unansweredDialogs;
            return;
        }

        setTimeout (() =>
        {
            if (choice.raw !== undefined)
                return complete (choice.raw);

            if (choice.cancel)
                return complete (answer (false, ""));

            if (functionName === "savePresetWithDialog")
                return complete (answer (savePresetByName (choice.fileName), choice.fileName));

            if (choice.invalid)
                return complete (answer (false, ""));

            if (choice.values)
                applyPreset (choice.values);

            currentPresetName = choice.fileName;
            complete (answer (true, choice.fileName));
        }, 0);
    }

    const nativeFunctions = {
        savePreset: (params) => params.length < 1 ? false : savePresetByName (nameArgument (params)),
        loadPreset: (params) => params.length < 1 ? false : loadPresetByName (nameArgument (params)),
        getPresetList: () => presetList(),
        getCurrentPreset: () => currentPresetName,
        selectNextPreset: () => stepName (1),
        selectPreviousPreset: () => stepName (-1),
        deletePreset: (params) => params.length < 1 ? false : deletePresetByName (nameArgument (params)),
        isFactoryPreset: (params) => params.length < 1 ? false : factoryNames.includes (nameArgument (params)),
        getPluginVersion: () => editor.version,
    };

    function handleInvoke ({ name, params, resultId })
    {
        editor.nativeCalls.push ({ name, params });
        const complete = (result) => send ("__juce__complete", { promiseId: resultId, result });

        if (name === "savePresetWithDialog" || name === "loadPresetFromFile")
            return runDialog (name, complete);

        if (! (name in nativeFunctions))
            throw new Error ("the editor has no native function " + name);

        complete (nativeFunctions[name] (params));
    }

    function receive (message)
    {
        const { eventId, payload } = JSON.parse (message);
        editor.received.push ({ eventId, payload });

        if (eventId === "__juce__invoke")
            return handleInvoke (payload);

        for (const id of parameterIds)
        {
            if (eventId === relayEventId (id))
                return parameters[id].kind === "slider" ? handleSliderEvent (id, payload) : handleToggleEvent (id, payload);
        }
    }

    // What tests use --------------------------------------------------------------

    Object.assign (editor, {
        // Host automation or a preset load: the parameter moves and the page hears it.
        setParameter,
        normalised: (id) => parameters[id].value,
        plain: (id) => toPlain (parameters[id], parameters[id].value),
        releaseRelays()
        {
            editor.relaysHeld = false;
            editor.heldInitialRequests.splice (0).forEach (sendInitialUpdate);
        },
        queueDialog (functionName, choice) { editor.dialogAnswers[functionName].push (choice); },
        failLoad (name) { editor.failingLoads.add (name); },
        currentPreset: () => currentPresetName,
        presetList,
        callsOf: (name) => editor.nativeCalls.filter ((call) => call.name === name).map ((call) => call.params),
        clearRecords()
        {
            editor.received.length = 0;
            editor.sent.length = 0;
            editor.nativeCalls.length = 0;
            editor.gestures.length = 0;
            editor.hostChanges.length = 0;
        },
        // Resolves once every answer has reached the page and the page has stopped asking.
        async settle()
        {
            for (let quietTurns = 0; quietTurns < 3;)
            {
                await new Promise ((resolve) => setTimeout (resolve, 0));
                quietTurns = editor.pendingSends === 0 ? quietTurns + 1 : 0;
            }
        },
    });

    window.__quiveraEditor = editor;

    window.__JUCE__ = {
        postMessage: receive,
        initialisationData: {
            __juce__platform: ["windows"],
            __juce__functions: NATIVE_FUNCTIONS,
            __juce__registeredGlobalEventIds: ["__juce__invoke", ...parameterIds.map (relayEventId)],
            __juce__sliders: parameterIds.filter ((id) => parameters[id].kind === "slider"),
            __juce__toggles: parameterIds.filter ((id) => parameters[id].kind === "toggle"),
            __juce__comboBoxes: [],
        },
    };
}

module.exports = { installEditorEmulation };
