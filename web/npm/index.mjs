// emfsrc as an ES module: the same functions as the CommonJS index.js, from one instance.
import emfsrc from './index.js';

export const convert = emfsrc.convert;
export const version = emfsrc.version;
export default emfsrc;
