// Stand-in for the preset bar module: the real module replaces this file.
export class PresetManager {
  constructor(options = {}) {
    this.options = options;
  }

  async initialize() {}
}
