// The page's side of Quivera's preset library.
//
// PresetManager binds the editor's preset functions through the framework's
// getNativeFunction (handed in through the options, so this module imports
// nothing), wires a preset bar's buttons to them and keeps the current preset
// name and the preset list for the page. createPresetBar builds a complete bar
// inside a container for pages that do not lay out their own.

const LOG_PREFIX = "[PresetManager] ";

// The editor's preset functions, in the order they are bound.
const NATIVE_FUNCTION_NAMES = [
    "savePreset",
    "savePresetWithDialog",
    "loadPreset",
    "loadPresetFromFile",
    "getPresetList",
    "getCurrentPreset",
    "selectNextPreset",
    "selectPreviousPreset",
    "deletePreset",
    "isFactoryPreset",
];

const NATIVE_POLL_INTERVAL_MS = 50;

function failedDialogAnswer()
{
    return { success: false, name: "" };
}

function callbackOrNothing (callback)
{
    return callback ? callback : () => {};
}

export class PresetManager
{
    constructor (options = {})
    {
        this.displayElement = options.displayElement;
        this.prevButton = options.prevButton;
        this.nextButton = options.nextButton;
        this.saveButton = options.saveButton;
        this.loadButton = options.loadButton;
        this.deleteButton = options.deleteButton;
        this.menuButton = options.menuButton;
        this.getNativeFunction = options.getNativeFunction;
        this.onPresetChanged = callbackOrNothing (options.onPresetChanged);
        this.onPresetListUpdated = callbackOrNothing (options.onPresetListUpdated);

        this.currentPreset = "Default";
        this.presetList = [];
        this.isInitialized = false;

        this._savePreset = null;
        this._savePresetWithDialog = null;
        this._loadPreset = null;
        this._loadPresetFromFile = null;
        this._getPresetList = null;
        this._getCurrentPreset = null;
        this._selectNextPreset = null;
        this._selectPreviousPreset = null;
        this._deletePreset = null;
        this._isFactoryPreset = null;
    }

    async initialize()
    {
        if (this.isInitialized)
            return;

        await this._waitForNative();

        if (! this.getNativeFunction)
        {
            console.error (LOG_PREFIX + "getNativeFunction not provided - native functions unavailable");
            return;
        }

        for (const name of NATIVE_FUNCTION_NAMES)
            this["_" + name] = this.getNativeFunction (name);

        // The listeners start the operations and leave them running: each one reports its own errors.
        const listen = (button, action) =>
        {
            if (button)
                button.addEventListener ("click", () => { action(); });
        };

        listen (this.prevButton, () => this.selectPrevious());
        listen (this.nextButton, () => this.selectNext());
        listen (this.saveButton, () => this.saveWithDialog());
        listen (this.loadButton, () => this.loadFromFile());
        listen (this.deleteButton, () => this.promptDelete());

        await this.refresh();
        this.isInitialized = true;
    }

    _waitForNative()
    {
        const backendExists = () => typeof window !== "undefined"
                                 && window.__JUCE__ !== undefined
                                 && window.__JUCE__.backend !== undefined;

        return new Promise ((resolve) =>
        {
            const look = () =>
            {
                if (backendExists())
                    resolve();
                else
                    setTimeout (look, NATIVE_POLL_INTERVAL_MS);
            };

            look();
        });
    }

    async refresh()
    {
        try
        {
            const current = await this._getCurrentPreset();
            this.currentPreset = current ? current : "Default";

            const list = await this._getPresetList();
            this.presetList = list ? list : [];

            this._updateDisplay();
            this.onPresetListUpdated (this.presetList);
        }
        catch (error)
        {
            console.error (LOG_PREFIX + "Refresh failed:", error);
        }
    }

    async loadPreset (name)
    {
        try
        {
            const loaded = await this._loadPreset (name);

            if (loaded === true)
            {
                this.currentPreset = name;
                this._updateDisplay();
                this.onPresetChanged (name);
            }

            return loaded;
        }
        catch (error)
        {
            console.error (LOG_PREFIX + "Load failed:", error);
            return false;
        }
    }

    async selectNext()
    {
        return this._step (() => this._selectNextPreset(), "selectNext failed:");
    }

    async selectPrevious()
    {
        return this._step (() => this._selectPreviousPreset(), "selectPrevious failed:");
    }

    /** Asks the editor for the neighbouring name and loads it; an empty answer loads nothing. */
    async _step (askForName, failureText)
    {
        try
        {
            const name = await askForName();
            return name ? await this.loadPreset (name) : false;
        }
        catch (error)
        {
            console.error (LOG_PREFIX + failureText, error);
            return false;
        }
    }

    async savePreset (name)
    {
        try
        {
            const trimmed = name === undefined || name === null ? "" : String (name).trim();

            if (trimmed.length === 0)
            {
                console.warn (LOG_PREFIX + "Empty preset name");
                return false;
            }

            const saved = await this._savePreset (trimmed);

            if (saved === true)
            {
                this.currentPreset = trimmed;
                await this.refresh();
                this.onPresetChanged (this.currentPreset);
            }

            return saved;
        }
        catch (error)
        {
            console.error (LOG_PREFIX + "Save failed:", error);
            return false;
        }
    }

    async saveWithDialog()
    {
        return this._runDialog (() => this._savePresetWithDialog(),
                                (answer) => answer.name,
                                "saveWithDialog failed:");
    }

    async loadFromFile()
    {
        // A file may be named so that nothing is left once its extension is gone.
        return this._runDialog (() => this._loadPresetFromFile(),
                                (answer) => answer.name ? answer.name : "Loaded Preset",
                                "loadFromFile failed:");
    }

    /** Runs one of the editor's file dialogs; a successful answer names the new current
        preset and refreshes the list, anything else answers as a failed dialog. */
    async _runDialog (openDialog, currentNameFrom, failureText)
    {
        try
        {
            const answer = await openDialog();

            if (answer && answer.success === true)
            {
                this.currentPreset = currentNameFrom (answer);
                this._updateDisplay();
                await this.refresh();
                this.onPresetChanged (this.currentPreset);
                return answer;
            }

            return failedDialogAnswer();
        }
        catch (error)
        {
            console.error (LOG_PREFIX + failureText, error);
            return failedDialogAnswer();
        }
    }

    async deletePreset (name)
    {
        try
        {
            if (await this._isFactoryPreset (name) === true)
            {
                console.warn (LOG_PREFIX + "Cannot delete factory presets");
                return false;
            }

            const deleted = await this._deletePreset (name);

            // The editor may have moved its current name; the refresh shows whatever it is now.
            if (deleted === true)
                await this.refresh();

            return deleted;
        }
        catch (error)
        {
            console.error (LOG_PREFIX + "Delete failed:", error);
            return false;
        }
    }

    async isFactoryPreset (name)
    {
        try
        {
            return await this._isFactoryPreset (name);
        }
        catch (error)
        {
            console.error (LOG_PREFIX + "isFactoryPreset failed:", error);
            return false;
        }
    }

    promptDelete()
    {
        if (window.confirm ("Delete preset \"" + this.currentPreset + "\"?"))
            this.deletePreset (this.currentPreset);
    }

    _updateDisplay()
    {
        // Plain text only: a preset name comes from a file name and is never markup.
        if (this.displayElement)
            this.displayElement.textContent = this.currentPreset;
    }

    getCurrentPreset()
    {
        return this.currentPreset;
    }

    getPresetList()
    {
        return [...this.presetList];
    }
}

function makeBarElement (tag, className, title, text)
{
    const element = document.createElement (tag);
    element.className = className;

    if (title)
        element.title = title;

    element.textContent = text;
    return element;
}

export function createPresetBar (containerId, options = {})
{
    const container = document.getElementById (containerId);

    if (! container)
    {
        console.error (LOG_PREFIX + "Container not found: " + containerId);
        return null;
    }

    const bar = document.createElement ("div");
    bar.className = "preset-bar";
    bar.style.cssText = "display: flex; align-items: center; gap: 8px;";

    const prevButton = makeBarElement ("button", "preset-prev", "Previous preset", "<");
    const displayElement = makeBarElement ("span", "preset-name", "", "Default");
    displayElement.style.cssText = "min-width: 120px; text-align: center;";
    const nextButton = makeBarElement ("button", "preset-next", "Next preset", ">");
    const loadButton = makeBarElement ("button", "preset-load", "Load preset from file", "Load");
    const saveButton = makeBarElement ("button", "preset-save", "Save preset", "Save");

    bar.append (prevButton, displayElement, nextButton, loadButton, saveButton);
    container.replaceChildren (bar);

    const manager = new PresetManager ({
        displayElement,
        prevButton,
        nextButton,
        loadButton,
        saveButton,
        ...options,
    });

    manager.initialize();
    return manager;
}

if (typeof window !== "undefined")
{
    window.BrenvikPresetManager = PresetManager;
    window.createPresetBar = createPresetBar;
}
